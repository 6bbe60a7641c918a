// While the script is scrolled, the last outline paragraph whose top has passed the top of the viewport is repeated
// as a header pinned to the top, with the same indentation and border colour. Clicking the header scrolls smoothly
// until that outline paragraph lies just below the top of the viewport.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useCallback, useEffect, useRef, useState, type CSSProperties, type JSX } from 'react';

/** Where a clicked header's outline paragraph comes to rest, below the top of the viewport. */
const HEADER_TARGET_OFFSET_PX = 32;
const OUTLINE_CLASS = 'outline';

interface PinnedOutline {
  readonly element: HTMLElement;
  readonly text: string;
  readonly level: string;
  readonly color: string;
}

function scrollContainerOf(element: HTMLElement): HTMLElement | null {
  for (let current = element.parentElement; current !== null; current = current.parentElement) {
    const { overflowY } = getComputedStyle(current);
    if (overflowY === 'auto' || overflowY === 'scroll') {
      return current;
    }
  }
  return null;
}

function viewportTop(container: HTMLElement | null): number {
  return container === null ? 0 : container.getBoundingClientRect().top;
}

/**
 * The last outline paragraph above the viewport's top; outlines are in document order, so a binary search works.
 * The live collection is kept up to date by the browser and survives typing (text changes do not invalidate it),
 * where a selector query would walk all the script's blocks on every key press.
 */
function lastOutlinePassed(outlines: HTMLCollectionOf<Element>, top: number): HTMLElement | null {
  let low = 0;
  let high = outlines.length - 1;
  let found: HTMLElement | null = null;
  while (low <= high) {
    const middle = (low + high) >> 1;
    const outline = outlines.item(middle) as HTMLElement;
    if (outline.getBoundingClientRect().top < top) {
      found = outline;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

export function StickyOutlineHeader({ visible }: { visible: boolean }): JSX.Element | null {
  const [editor] = useLexicalComposerContext();
  const [pinned, setPinned] = useState<PinnedOutline | null>(null);
  const container = useRef<HTMLElement | null>(null);

  const refresh = useCallback(() => {
    const root = editor.getRootElement();
    if (root === null || !visible) {
      setPinned(null);
      return;
    }
    const element = lastOutlinePassed(root.getElementsByClassName(OUTLINE_CLASS), viewportTop(container.current));
    setPinned((previous) => {
      if (element === null) {
        return null;
      }
      const next = {
        element,
        text: element.textContent ?? '',
        level: element.getAttribute('data-outline-level') ?? '1',
        color: getComputedStyle(element).getPropertyValue('--outline-color'),
      };
      const same =
        previous !== null &&
        previous.element === next.element &&
        previous.text === next.text &&
        previous.level === next.level &&
        previous.color === next.color;
      return same ? previous : next;
    });
  }, [editor, visible]);

  useEffect(() => {
    let frame = 0;
    const schedule = () => {
      if (frame === 0) {
        frame = requestAnimationFrame(() => {
          frame = 0;
          refresh();
        });
      }
    };
    const unregisterRoot = editor.registerRootListener((root) => {
      container.current = root === null ? null : scrollContainerOf(root);
      schedule();
    });
    // Scroll events do not bubble; listening in the capture phase sees the scrolling of any container.
    document.addEventListener('scroll', schedule, { capture: true, passive: true });
    // A change that moved only the selection leaves every paragraph where it was.
    const unregisterUpdate = editor.registerUpdateListener(({ dirtyElements, dirtyLeaves }) => {
      if (dirtyElements.size > 0 || dirtyLeaves.size > 0) {
        schedule();
      }
    });
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener('scroll', schedule, { capture: true });
      unregisterRoot();
      unregisterUpdate();
    };
  }, [editor, refresh]);

  if (pinned === null) {
    return null;
  }
  const scrollToOutline = () => {
    const distance = pinned.element.getBoundingClientRect().top - viewportTop(container.current) - HEADER_TARGET_OFFSET_PX;
    (container.current ?? window).scrollBy({ top: distance, behavior: 'smooth' });
  };
  const style = { '--outline-color': pinned.color } as CSSProperties;
  return (
    <div className="outline-sticky-header">
      <div
        className={`script-block outline outline--level-${pinned.level} outline-sticky-header__outline`}
        style={style}
        role="button"
        tabIndex={-1}
        onClick={scrollToOutline}
      >
        {pinned.text}
      </div>
    </div>
  );
}
