// The main sidebar's project tree: the "Private" section with its projects, their scripts and the scripts' derived
// items. Projects and scripts are dragged by their handles (after 8 px of pointer movement, or with Space and the
// arrows); a floating label shows what is dragged and the section is tinted while the drag is over it. What a drop
// does is decided by dropRules. Expanded nodes and the section's state are kept in the writer's preferences.
import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useDroppable,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from '@dnd-kit/core';
import { SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { useMemo, useRef, useState, type JSX } from 'react';
import { ChevronRightIcon } from '../../components/icons';
import { Spinner } from '../../components/Spinner';
import { toast } from '../../components/toast';
import { useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import type { ActivationToken } from '../../stores/scriptActivation';
import { useUIStore } from '../../stores/UIStore';
import { dragId, dropOutcome } from './dropRules';
import { projectContextMenu, scriptContextMenu } from './nodeActions';
import { ProjectNode } from './ProjectNode';
import { SharedContextMenu, type NodeAction } from './TreeNodeMenu';
import './projectTree.css';

const DRAG_START_DISTANCE_PX = 8;

function applyDrop(active: string, over: string | null): void {
  const projects = useProjectsStore.getState();
  const outcome = dropOutcome(active, over, projects.privateProjects);
  switch (outcome.kind) {
    case 'reorderProject':
      projects.reorderProject(outcome.projectId, outcome.newIndex, true);
      return;
    case 'reorderScript':
      projects.reorderScript(outcome.scriptId, outcome.projectId, outcome.newIndex);
      return;
    case 'moveScript':
      projects
        .moveScriptBetweenProjects(outcome.scriptId, outcome.fromProjectId, outcome.toProjectId, outcome.index)
        .catch((error: unknown) => {
          console.error('Error moving script:', error);
          toast.error('projects.failedToMoveScript');
        });
      return;
    case 'none':
      return;
  }
}

/** The context menu of the project or script row under the pointer; none elsewhere (entity items, gaps). */
function nodeActionsAt(target: Element, t: ReturnType<typeof useT>): NodeAction[] | null {
  const row = target.closest('.tree-node__row--project, .tree-node__row--script');
  const node = row?.parentElement;
  if (node === null || node === undefined) return null;
  const projects = useProjectsStore.getState();
  const scriptId = node.getAttribute('data-script-id');
  if (scriptId !== null) {
    const found = projects.findScript(scriptId);
    return found === null ? null : scriptContextMenu(t, found.script);
  }
  const projectId = node.getAttribute('data-project-id');
  const project = projects.getAllProjects().find((entry) => entry.id === projectId);
  return project === undefined ? null : projectContextMenu(t, project);
}

function DragLabel({ id }: { id: string }): JSX.Element | null {
  const label = useProjectsStore((state) => {
    const [kind, key] = [id.slice(0, id.indexOf(':')), id.slice(id.indexOf(':') + 1)];
    if (kind === 'project') return state.privateProjects.find((project) => project.id === key)?.name ?? null;
    return state.findScript(key)?.script.title ?? null;
  });
  return label === null ? null : <div className="tree-drag-label">{label}</div>;
}

export function ProjectTreePanel(): JSX.Element {
  const t = useT();
  const projects = useProjectsStore((state) => state.privateProjects);
  const loading = useProjectsStore((state) => state.isLoadingProjects);
  const sectionOpen = useUIStore((state) => state.privateOpen);
  // The script asked for last: an older, slower activation then stops before it replaces anything.
  const token = useRef<ActivationToken>({ current: null }).current;
  const [dragging, setDragging] = useState<string | null>(null);
  const section = useDroppable({ id: dragId('section', 'private') });
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: DRAG_START_DISTANCE_PX } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const projectIds = useMemo(() => projects.map((project) => dragId('project', project.id)), [projects]);

  const onDragStart = (event: DragStartEvent) => setDragging(String(event.active.id));
  const onDragEnd = (event: DragEndEvent) => {
    setDragging(null);
    applyDrop(String(event.active.id), event.over === null ? null : String(event.over.id));
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenter}
      onDragStart={onDragStart}
      onDragEnd={onDragEnd}
      onDragCancel={() => setDragging(null)}
    >
      <nav
        ref={section.setNodeRef}
        className={`project-tree${dragging !== null ? ' project-tree--dragging' : ''}${
          dragging !== null && section.isOver ? ' project-tree--drag-over' : ''
        }`}
        aria-label={t('workspace.projectTree.label')}
      >
        <button
          type="button"
          className="project-tree__section"
          aria-expanded={sectionOpen}
          onClick={() => useUIStore.getState().setPrivateOpen(!sectionOpen)}
        >
          <ChevronRightIcon size={12} className={sectionOpen ? 'tree-node__chevron-icon--open' : undefined} />
          <span>{t('mainSidebar.privateSection')}</span>
        </button>
        {loading && projects.length === 0 ? (
          <div className="project-tree__loading">
            <Spinner label={t('workspace.projectTree.loading')} size={14} />
          </div>
        ) : (
          sectionOpen &&
          (projects.length === 0 ? (
            <p className="project-tree__empty">{t('mainSidebar.projectSection.noProjects')}</p>
          ) : (
            <SortableContext items={projectIds} strategy={verticalListSortingStrategy}>
              <SharedContextMenu actionsAt={(target) => nodeActionsAt(target, t)}>
                <ul className="tree-node__children tree-node__children--top" data-testid="project-tree">
                  {projects.map((project) => (
                    <ProjectNode key={project.id} project={project} token={token} />
                  ))}
                </ul>
              </SharedContextMenu>
            </SortableContext>
          ))
        )}
      </nav>
      <DragOverlay dropAnimation={null}>{dragging !== null ? <DragLabel id={dragging} /> : null}</DragOverlay>
    </DndContext>
  );
}
