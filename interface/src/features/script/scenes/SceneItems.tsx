// The rows of the scene sidebar. A scene: the numbered strip (its colour as a bar, a click opens the colour picker),
// the heading in parts (location, then type, time and extra as badges), the excerpt, the speakers, the notes filed
// under it, and a grip to drag it by. An outline: a muted row with its level's hash signs and its own picker.
import { useSortable } from '@dnd-kit/sortable';
import * as ContextMenu from '@radix-ui/react-context-menu';
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { memo, useEffect, useRef, useState, type CSSProperties, type JSX, type KeyboardEvent } from 'react';
import { ChevronRightIcon } from '../../../components/icons';
import { badgeColor, swatchColor } from '../../../document/palette';
import type { NoteRecord } from '../../../engine/api';
import { useT } from '../../../i18n';
import type { OutlineEntry, SceneEntry } from '../../../stores/projectTreeTypes';
import { useScriptStore } from '../../../stores/ScriptStore';
import { ColorSwatches } from './ColorSwatches';
import { setOutlineColor, setSceneColor } from './recordColors';
import { GripIcon, SpeechBubbleIcon } from './sceneIcons';
import { useSceneSidebarExtensions } from './sceneSidebarSlots';
import { titleParts } from './titleParts';

/**
 * The numbered strip and its colour picker. The picker's menu is mounted only while open: a list of a feature's scenes
 * would otherwise hold hundreds of menus, each listening to every key press of the page.
 */
function ColorStrip({
  label,
  color,
  tooltip,
  children,
}: {
  label: string;
  color: string | undefined;
  tooltip: string;
  children: JSX.Element;
}): JSX.Element {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const refocus = useRef(false);
  useEffect(() => {
    if (!open && refocus.current) {
      refocus.current = false;
      button.current?.focus();
    }
  }, [open]);
  const strip = (
    <button
      ref={button}
      type="button"
      className="scene-strip"
      title={tooltip}
      aria-label={tooltip}
      aria-haspopup="menu"
      aria-expanded={open}
      onClick={() => setOpen(true)}
    >
      {color !== undefined ? <span className="scene-strip__bar" style={{ background: swatchColor(color).solid }} /> : null}
      <span className="scene-strip__label">{label}</span>
    </button>
  );
  if (!open) return strip;
  return (
    <DropdownMenu.Root
      open
      modal={false}
      onOpenChange={(next) => {
        if (next) return;
        refocus.current = true;
        setOpen(false);
      }}
    >
      <DropdownMenu.Trigger asChild>{strip}</DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="menu color-swatches__menu" side="right" align="start" sideOffset={6} collisionPadding={8}>
          {children}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

export interface SceneRowProps {
  readonly scene: SceneEntry;
  readonly active: boolean;
  readonly notes: NoteRecord[];
  /** Drawn in the drag overlay: no sorting hooks. */
  readonly overlay?: boolean;
}

function SceneBody({ scene, notes }: { scene: SceneEntry; notes: NoteRecord[] }): JSX.Element {
  const t = useT();
  const parts = titleParts(scene.title);
  const sceneActions = useSceneSidebarExtensions((state) => state.sceneActions);
  return (
    <div className="scene-item__body">
      <div className="scene-item__title">
        <span className="scene-item__location">{parts.location || t('workspace.sceneList.untitled')}</span>
      </div>
      {parts.type !== undefined || parts.time !== undefined || parts.extra !== undefined || sceneActions.length > 0 ? (
        <div className="scene-item__badges">
          {[parts.type, parts.time, parts.extra]
            .filter((part): part is string => part !== undefined && part !== '')
            .map((part, index) => (
              <span key={index} className="scene-badge">
                {part}
              </span>
            ))}
          {sceneActions.map((Action, index) => (
            <span key={index} className="scene-item__action">
              <Action sceneId={scene.id} />
            </span>
          ))}
        </div>
      ) : null}
      {scene.excerpt !== undefined && scene.excerpt !== '' ? <p className="scene-item__excerpt">{scene.excerpt}</p> : null}
      {scene.characters.length > 0 ? (
        <div className="scene-item__characters">
          {scene.characters.map((character) => {
            const color = badgeColor(character.color);
            return (
              <span
                key={character.id}
                className="character-badge"
                style={{ '--badge-solid': color.solid, '--badge-tint': color.tint } as CSSProperties}
              >
                {character.name}
              </span>
            );
          })}
        </div>
      ) : null}
      {notes.length > 0 ? (
        <ul className="scene-item__notes">
          {notes.map((note) => (
            <li key={note.id} className="scene-note">
              <SpeechBubbleIcon size={13} style={{ color: swatchColor(note.color).solid }} className="scene-note__icon" />
              <span className="scene-note__text">{note.content}</span>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

function SceneRowView({ scene, active, notes, overlay = false }: SceneRowProps): JSX.Element {
  const t = useT();
  const sortable = useSortable({ id: scene.id, disabled: overlay });
  const style: CSSProperties = overlay
    ? {}
    : {
        transform: sortable.transform === null ? undefined : `translate3d(0, ${Math.round(sortable.transform.y)}px, 0)`,
        transition: sortable.transition,
      };
  const navigate = (): void => useScriptStore.getState().setTargetSceneIdToScroll(scene.id);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>): void => {
    if (event.target === event.currentTarget && event.key === 'Enter') {
      event.preventDefault();
      navigate();
    }
  };
  const swatches = (kind: 'dropdown' | 'context') => (
    <ColorSwatches
      kind={kind}
      title={t('sceneSidebar.sceneItem.sceneColor')}
      noColorLabel={t('sceneSidebar.sceneItem.noColor')}
      current={scene.color}
      onChoose={(color) => void setSceneColor(scene.id, color)}
    />
  );
  const row = (
    <div
      ref={overlay ? undefined : sortable.setNodeRef}
      style={style}
      className={[
        'scene-item',
        active ? 'scene-item--active' : '',
        sortable.isDragging ? 'scene-item--dragging' : '',
        overlay ? 'scene-item--overlay' : '',
      ]
        .filter(Boolean)
        .join(' ')}
      data-scene-id={scene.id}
      data-scene-number={scene.number}
      tabIndex={overlay ? -1 : 0}
      aria-current={active ? 'true' : undefined}
      onDoubleClick={navigate}
      onKeyDown={onKeyDown}
    >
      <ColorStrip label={String(scene.number)} color={scene.color} tooltip={t('sceneSidebar.sceneItem.clickToSetColor')}>
        {swatches('dropdown')}
      </ColorStrip>
      <SceneBody scene={scene} notes={notes} />
      <button
        type="button"
        className="scene-item__grip"
        aria-label={t('sceneSidebar.sceneItem.dragToReorder')}
        title={t('sceneSidebar.sceneItem.dragToReorder')}
        {...(overlay ? {} : sortable.attributes)}
        {...(overlay ? {} : sortable.listeners)}
      >
        <GripIcon size={14} />
      </button>
    </div>
  );
  return row;
}

/** The context menu of the scene a writer right-clicked: its colour and what other features add. */
export function SceneContextMenuContent({ scene }: { scene: SceneEntry }): JSX.Element {
  const t = useT();
  const menuItems = useSceneSidebarExtensions((state) => state.sceneMenuItems);
  return (
    <ContextMenu.Content className="menu" collisionPadding={8}>
      <ContextMenu.Sub>
        <ContextMenu.SubTrigger className="menu__item">
          <span className="menu__mark" />
          {t('sceneSidebar.sceneItem.sceneColor')}
          <ChevronRightIcon size={14} className="menu__sub-arrow" />
        </ContextMenu.SubTrigger>
        <ContextMenu.Portal>
          <ContextMenu.SubContent className="menu color-swatches__menu" sideOffset={4} collisionPadding={8}>
            <ColorSwatches
              kind="context"
              title={t('sceneSidebar.sceneItem.sceneColor')}
              noColorLabel={t('sceneSidebar.sceneItem.noColor')}
              current={scene.color}
              onChoose={(color) => void setSceneColor(scene.id, color)}
            />
          </ContextMenu.SubContent>
        </ContextMenu.Portal>
      </ContextMenu.Sub>
      {menuItems.length > 0 ? <ContextMenu.Separator className="menu__separator" /> : null}
      {menuItems.map((MenuItem, index) => (
        <MenuItem key={index} sceneId={scene.id} />
      ))}
    </ContextMenu.Content>
  );
}

function sameScene(a: SceneEntry, b: SceneEntry): boolean {
  return (
    a.id === b.id &&
    a.number === b.number &&
    a.title === b.title &&
    a.excerpt === b.excerpt &&
    a.color === b.color &&
    a.characters.length === b.characters.length &&
    a.characters.every((character, index) => {
      const other = b.characters[index];
      return other !== undefined && other.id === character.id && other.name === character.name && other.color === character.color;
    })
  );
}

const NO_NOTES: NoteRecord[] = [];

/**
 * A save hands back every scene as a new object; a row draws again only when what it shows changed, so a save of a
 * feature-length script redraws the scenes that changed, not the list.
 */
export const SceneRow = memo(
  SceneRowView,
  (before, after) =>
    before.active === after.active &&
    before.overlay === after.overlay &&
    (before.notes === after.notes || (before.notes.length === 0 && after.notes.length === 0)) &&
    sameScene(before.scene, after.scene),
);

export { NO_NOTES };

export interface OutlineRowProps {
  readonly outline: OutlineEntry;
  /** While a scene is dragged, outlines before the first scene take no drop. */
  readonly droppable: boolean;
}

export function OutlineRow({ outline, droppable }: OutlineRowProps): JSX.Element {
  const t = useT();
  const sortable = useSortable({ id: outline.id, disabled: { draggable: true, droppable: !droppable } });
  const style: CSSProperties = {
    transform: sortable.transform === null ? undefined : `translate3d(0, ${Math.round(sortable.transform.y)}px, 0)`,
    transition: sortable.transition,
  };
  return (
    <div ref={sortable.setNodeRef} style={style} className="outline-item" data-outline-id={outline.id}>
      <ColorStrip label="" color={outline.color} tooltip={t('sceneSidebar.outline.clickToSetColor')}>
        <ColorSwatches
          kind="dropdown"
          title={t('sceneSidebar.outline.outlineColor')}
          noColorLabel={t('sceneSidebar.outline.noColor')}
          current={outline.color}
          onChoose={(color) => void setOutlineColor(outline.id, color)}
        />
      </ColorStrip>
      <span className="outline-item__hashes" aria-hidden="true">
        {'#'.repeat(outline.level)}
      </span>
      <span className="outline-item__title">{outline.title}</span>
    </div>
  );
}
