// The scene sidebar: the open script's scenes (and, when shown, its outline headings) in document order. A writer
// jumps to a scene by double-click or Enter, colours scenes and outlines, reads each scene's excerpt, speakers and
// notes, and reorders whole scenes by dragging the grip (or from the keyboard: Space on the grip, arrows, Space).
// A drop shows the new order at once; it lasts until the records change, or goes back when the move is not applied.
import {
  closestCenter,
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
  type Modifier,
} from '@dnd-kit/core';
import * as ContextMenu from '@radix-ui/react-context-menu';
import { arrayMove, SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { useEffect, useMemo, useRef, useState, type JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { Menu, MenuCheckboxItem, MenuContent, MenuTrigger } from '../../components/Menu';
import { Spinner } from '../../components/Spinner';
import { VarluneMark } from '../../components/icons';
import { CONFIG } from '../../config/configuration';
import { useT } from '../../i18n';
import type { OutlineEntry, SceneEntry } from '../../stores/projectTreeTypes';
import { useScriptStore } from '../../stores/ScriptStore';
import { useUIStore } from '../../stores/UIStore';
import { SlidersIcon } from './scenes/sceneIcons';
import { NO_NOTES, OutlineRow, SceneContextMenuContent, SceneRow } from './scenes/SceneItems';
import { useSceneSidebarExtensions } from './scenes/sceneSidebarSlots';
import './scenes/sceneSidebar.css';

type ListItem = { kind: 'scene'; entry: SceneEntry } | { kind: 'outline'; entry: OutlineEntry };

const verticalOnly: Modifier = ({ transform }) => ({ ...transform, x: 0 });

function SidebarHeader(): JSX.Element {
  const t = useT();
  const busy = useScriptStore((state) => state.isCalculatingEntities || state.isSavingEntities || state.isSavingScript);
  const scrollSync = useUIStore((state) => state.scrollSyncEnabled);
  const showOutlines = useUIStore((state) => state.showOutlinesInSidebar);
  const showNotes = useUIStore((state) => state.showSceneNotes);
  return (
    <header className="scene-sidebar__header">
      <h2 className="scene-sidebar__title">{t('sceneSidebar.header')}</h2>
      <span className="scene-sidebar__busy">{busy ? <Spinner label={t('common.loading')} size={12} /> : null}</span>
      <Menu>
        <MenuTrigger asChild>
          <IconButton label={t('sceneSidebar.headerMenu.label')} icon={<SlidersIcon size={15} />} className="scene-sidebar__menu" />
        </MenuTrigger>
        <MenuContent>
          <MenuCheckboxItem checked={scrollSync} onCheckedChange={(on) => useUIStore.getState().setScrollSyncEnabled(on)}>
            {t('sceneSidebar.headerMenu.scrollSync')}
          </MenuCheckboxItem>
          <MenuCheckboxItem
            checked={showOutlines}
            onCheckedChange={(on) => useUIStore.getState().setShowOutlinesInSidebar(on)}
          >
            {t('sceneSidebar.headerMenu.showOutlines')}
          </MenuCheckboxItem>
          <MenuCheckboxItem checked={showNotes} onCheckedChange={(on) => useUIStore.getState().setShowSceneNotes(on)}>
            {t('sceneSidebar.headerMenu.showComments')}
          </MenuCheckboxItem>
        </MenuContent>
      </Menu>
    </header>
  );
}

function SidebarFooter({ count }: { count: number }): JSX.Element {
  const t = useT();
  const actions = useSceneSidebarExtensions((state) => state.footerActions);
  return (
    <footer className="scene-sidebar__footer">
      <span className="scene-sidebar__count" data-testid="scene-count">
        {count} {t('sceneSidebar.footer.sceneCount')}
      </span>
      <span className="scene-sidebar__footer-actions">
        {actions.map((Action, index) => (
          <Action key={index} />
        ))}
      </span>
    </footer>
  );
}

function SceneList({ items }: { items: ListItem[] }): JSX.Element {
  const activeSceneId = useScriptStore((state) => state.activeSceneId);
  const scrollSync = useUIStore((state) => state.scrollSyncEnabled);
  const showNotes = useUIStore((state) => state.showSceneNotes);
  const notes = useScriptStore((state) => state.notes);
  const [localOrder, setLocalOrder] = useState<string[] | null>(null);
  const [dragging, setDragging] = useState<string | null>(null);
  const listRef = useRef<HTMLDivElement>(null);

  // A locally shown order lasts until the records change.
  useEffect(() => setLocalOrder(null), [items]);

  useEffect(() => {
    if (!scrollSync || activeSceneId === null) return;
    listRef.current
      ?.querySelector(`[data-scene-id="${CSS.escape(activeSceneId)}"]`)
      ?.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  }, [activeSceneId, scrollSync]);

  const ordered = useMemo(() => {
    if (localOrder === null) return items;
    const byId = new Map(items.map((item) => [item.entry.id, item]));
    const shown = localOrder.map((id) => byId.get(id)).filter((item): item is ListItem => item !== undefined);
    return shown.length === items.length ? shown : items;
  }, [items, localOrder]);
  const notesByScene = useMemo(() => {
    const grouped = new Map<string, typeof notes>();
    if (!showNotes) return grouped;
    for (const note of notes) {
      if (note.sceneId === undefined) continue;
      grouped.set(note.sceneId, [...(grouped.get(note.sceneId) ?? []), note]);
    }
    return grouped;
  }, [notes, showNotes]);

  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: CONFIG.SCENE_DRAG_ACTIVATION_DISTANCE } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const firstSceneIndex = ordered.findIndex((item) => item.kind === 'scene');
  // The same ids keep the same array, so a save that changes no order re-sorts nothing.
  const idKey = ordered.map((item) => item.entry.id).join('\n');
  const sortableIds = useMemo(() => (idKey === '' ? [] : idKey.split('\n')), [idKey]);

  const onDragStart = (event: DragStartEvent): void => setDragging(String(event.active.id));
  const onDragEnd = (event: DragEndEvent): void => {
    setDragging(null);
    const overId = event.over?.id;
    const activeId = String(event.active.id);
    if (overId === undefined || overId === activeId) return;
    const ids = ordered.map((item) => item.entry.id);
    const next = arrayMove(ids, ids.indexOf(activeId), ids.indexOf(String(overId)));
    const sceneIds = new Set(items.filter((item) => item.kind === 'scene').map((item) => item.entry.id));
    const fromIndex = ids.filter((id) => sceneIds.has(id)).indexOf(activeId);
    const toIndex = next.filter((id) => sceneIds.has(id)).indexOf(activeId);
    setLocalOrder(next);
    if (fromIndex === -1 || fromIndex === toIndex) return;
    useScriptStore.getState().setPendingSceneReorder({
      fromIndex,
      toIndex,
      onSettled: (applied) => {
        if (!applied) setLocalOrder(null);
      },
    });
  };

  const draggedScene = dragging === null ? undefined : items.find((item) => item.entry.id === dragging);
  const [menuSceneId, setMenuSceneId] = useState<string | null>(null);
  const menuScene = menuSceneId === null ? undefined : items.find((item) => item.entry.id === menuSceneId);
  return (
    <ContextMenu.Root modal={false} onOpenChange={(open) => !open && setMenuSceneId(null)}>
      <ContextMenu.Trigger asChild>
        <div
          className="scene-sidebar__list"
          ref={listRef}
          onContextMenuCapture={(event) => {
            // One menu serves the list: it opens for the scene under the pointer, and not at all elsewhere.
            const row = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-scene-id]') : null;
            if (row === null) {
              event.preventDefault();
              event.stopPropagation();
              return;
            }
            setMenuSceneId(row.dataset.sceneId ?? null);
          }}
        >
          <DndContext
            sensors={sensors}
            collisionDetection={closestCenter}
            modifiers={[verticalOnly]}
            onDragStart={onDragStart}
            onDragEnd={onDragEnd}
            onDragCancel={() => setDragging(null)}
          >
            <SortableContext items={sortableIds} strategy={verticalListSortingStrategy}>
              {ordered.map((item, index) =>
                item.kind === 'scene' ? (
                  <SceneRow
                    key={item.entry.id}
                    scene={item.entry}
                    active={scrollSync && item.entry.id === activeSceneId}
                    notes={notesByScene.get(item.entry.id) ?? NO_NOTES}
                  />
                ) : (
                  <OutlineRow
                    key={item.entry.id}
                    outline={item.entry}
                    droppable={dragging === null || firstSceneIndex === -1 || index > firstSceneIndex}
                  />
                ),
              )}
            </SortableContext>
            <DragOverlay dropAnimation={null}>
              {draggedScene?.kind === 'scene' ? (
                <SceneRow scene={draggedScene.entry} active={false} notes={notesByScene.get(draggedScene.entry.id) ?? []} overlay />
              ) : null}
            </DragOverlay>
          </DndContext>
        </div>
      </ContextMenu.Trigger>
      <ContextMenu.Portal>
        {menuScene?.kind === 'scene' ? <SceneContextMenuContent scene={menuScene.entry} /> : null}
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}

export function SceneSidebar(): JSX.Element {
  const t = useT();
  const activeScriptId = useScriptStore((state) => state.activeScriptId);
  const loading = useScriptStore((state) => state.isLoadingScript);
  const scenes = useScriptStore((state) => state.scenes);
  const outlines = useScriptStore((state) => state.outlines);
  const showOutlines = useUIStore((state) => state.showOutlinesInSidebar);
  const items = useMemo<ListItem[]>(() => {
    const all: ListItem[] = [
      ...scenes.map((entry) => ({ kind: 'scene' as const, entry })),
      ...(showOutlines ? outlines.map((entry) => ({ kind: 'outline' as const, entry })) : []),
    ];
    return all.sort((a, b) => a.entry.documentOrder - b.entry.documentOrder);
  }, [scenes, outlines, showOutlines]);

  if (activeScriptId === null && !loading) {
    return (
      <nav className="scene-sidebar scene-sidebar--empty" aria-label={t('workspace.sceneList.label')}>
        <p className="scene-sidebar__placeholder">{t('sceneSidebar.emptyState.noScript')}</p>
      </nav>
    );
  }
  return (
    <nav className="scene-sidebar" aria-label={t('workspace.sceneList.label')}>
      <SidebarHeader />
      {loading ? (
        <div className="scene-sidebar__loading">
          <Spinner label={t('common.loading')} />
        </div>
      ) : items.length === 0 && outlines.length === 0 ? (
        <div className="scene-sidebar__nothing">
          <VarluneMark size={40} className="scene-sidebar__logo" />
          <p>{t('sceneSidebar.emptyState.noScenes')}</p>
        </div>
      ) : (
        <SceneList items={items} />
      )}
      <SidebarFooter count={loading ? 0 : scenes.length} />
    </nav>
  );
}

