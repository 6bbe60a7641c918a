// The page bands over the open script while page breaks are shown: a hairline with the page number (a "⤓" before it
// when a manual break opened the page) in the room above each page's first paragraph. Keeps the page count of the
// script bar up to date whether or not the bands are shown.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect, useRef, useState, type JSX } from 'react';
import { createPortal } from 'react-dom';
import { registerPageBands, type PageBand, type PageBands } from '../../editor/page-bands/registerPageBands';
import { useUIStore } from '../../stores/UIStore';
import { usePageCount } from './pageCount';

export function PageBandsPlugin(): JSX.Element | null {
  const [editor] = useLexicalComposerContext();
  const enabled = useUIStore((state) => state.paginationEnabled);
  const [bands, setBands] = useState<readonly PageBand[]>([]);
  const [container, setContainer] = useState<HTMLElement | null>(null);
  const registered = useRef<PageBands | null>(null);

  useEffect(() => editor.registerRootListener((root) => setContainer(root?.parentElement ?? null)), [editor]);

  useEffect(() => {
    const pageBands = registerPageBands(editor, {
      enabled: () => useUIStore.getState().paginationEnabled,
      onBands: setBands,
      onPageCount: (pages) => usePageCount.setState({ pages }),
    });
    registered.current = pageBands;
    return () => {
      registered.current = null;
      pageBands.dispose();
      usePageCount.setState({ pages: 0 });
    };
  }, [editor]);

  useEffect(() => registered.current?.refresh(), [enabled]);

  if (!enabled || container === null || bands.length === 0) return null;
  return createPortal(
    <div className="page-bands" aria-hidden="true" data-testid="page-bands">
      {bands.map((band) => (
        <div key={band.key} className="page-band" style={{ top: band.top }} data-page-number={band.pageNumber}>
          <span className="page-band__label">
            {band.isManualBreak && <span className="page-band__manual">⤓</span>}
            {band.pageNumber}
          </span>
        </div>
      ))}
    </div>,
    container,
  );
}
