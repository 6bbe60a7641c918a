// The rows of the scene sidebar. A scene: the numbered strip (its colour as a bar, a click opens the colour picker),
// the heading in parts (location, then type, time and extra as badges), the excerpt, the speakers, the notes filed
// under it, and a grip to drag it by. An outline: a muted row with its level's hash signs and its own picker.
import { useSortable } from '@dnd-kit/sortable';
import * as ContextMenu from '@radix-ui/react-context-menu';
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import type { CSSProperties, JSX, KeyboardEvent } from 'react';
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
  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger asChild>
        <button type="button" className="scene-strip" title={tooltip} aria-label={tooltip}>
          {color !== undefined ? <span className="scene-strip__bar" style={{ background: swatchColor(color).solid }} /> : null}
          <span className="scene-strip__label">{label}</span>
        </button>
      </DropdownMenu.Trigger>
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

export function SceneRow({ scene, active, notes, overlay = false }: SceneRowProps): JSX.Element {
  const t = useT();
  const sortable = useSortable({ id: scene.id, disabled: overlay });
  const menuItems = useSceneSidebarExtensions((state) => state.sceneMenuItems);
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
  if (overlay) return row;
  return (
    <ContextMenu.Root modal={false}>
      <ContextMenu.Trigger asChild>{row}</ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className="menu" collisionPadding={8}>
          <ContextMenu.Sub>
            <ContextMenu.SubTrigger className="menu__item">
              <span className="menu__mark" />
              {t('sceneSidebar.sceneItem.sceneColor')}
              <ChevronRightIcon size={14} className="menu__sub-arrow" />
            </ContextMenu.SubTrigger>
            <ContextMenu.Portal>
              <ContextMenu.SubContent className="menu color-swatches__menu" sideOffset={4} collisionPadding={8}>
                {swatches('context')}
              </ContextMenu.SubContent>
            </ContextMenu.Portal>
          </ContextMenu.Sub>
          {menuItems.length > 0 ? <ContextMenu.Separator className="menu__separator" /> : null}
          {menuItems.map((MenuItem, index) => (
            <MenuItem key={index} sceneId={scene.id} />
          ))}
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}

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
