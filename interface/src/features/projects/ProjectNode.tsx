// A project in the tree: folder icon (open or closed), name (the click shows the project's view), the number of its
// scripts, a chevron that expands it, and on hover or focus "New Script", the actions menu and the drag handle.
// Ctrl/Cmd-click renames. Its scripts are drawn only while it is expanded.
import { SortableContext, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useMemo, useState, type JSX } from 'react';
import { ChevronRightIcon, FolderIcon, FolderOpenIcon, GripIcon, PlusIcon } from '../../components/icons';
import { IconButton } from '../../components/IconButton';
import { useT } from '../../i18n';
import type { ProjectEntry } from '../../stores/projectTreeTypes';
import type { ActivationToken } from '../../stores/scriptActivation';
import { useUIStore } from '../../stores/UIStore';
import { dragId } from './dropRules';
import { ScriptNode } from './ScriptNode';
import { projectMenu } from './nodeActions';
import { expansionKey, openRename, wantsRename } from './treeActions';
import { NodeActionsButton } from './TreeNodeMenu';

export function ProjectNode({ project, token }: { project: ProjectEntry; token: ActivationToken }): JSX.Element {
  const t = useT();
  const open = useUIStore((state) => state.openProjects.includes(project.id));
  const shown = useUIStore((state) => state.currentView === 'project' && state.projectViewerId === project.id);
  const sortable = useSortable({ id: dragId('project', project.id) });
  const scriptIds = useMemo(() => project.scripts.map((script) => dragId('script', script.id)), [project.scripts]);

  // The hover actions are built the first time the pointer or the focus reaches the row (see ScriptNode).
  const [armed, setArmed] = useState(false);
  const rename = () => openRename('project', project.id, project.name);
  const newScript = () => useUIStore.getState().openNewScriptDialog(project.id);
  const listId = `tree-project-${project.id}`;
  const over = sortable.isOver && sortable.active?.id.toString().startsWith('script:') === true;
  return (
    <li
      ref={sortable.setNodeRef}
      className={`tree-node${sortable.isDragging ? ' tree-node--dragging' : ''}${over ? ' tree-node--drop-target' : ''}`}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      data-project-id={project.id}
    >
        <div
          className={`tree-node__row tree-node__row--project${shown ? ' tree-node__row--current' : ''}`}
          onPointerEnter={() => setArmed(true)}
          onFocus={() => setArmed(true)}
        >
          <button
            type="button"
            className="tree-node__chevron"
            tabIndex={-1}
            aria-hidden="true"
            onClick={() => useUIStore.getState().toggleProject(project.id)}
          >
            <ChevronRightIcon size={12} className={open ? 'tree-node__chevron-icon--open' : undefined} />
          </button>
          <button
            type="button"
            className="tree-node__label"
            aria-current={shown ? 'page' : undefined}
            aria-expanded={open}
            aria-controls={open ? listId : undefined}
            title={project.name}
            onClick={(event) => (wantsRename(event) ? rename() : useUIStore.getState().navigateToProject(project.id))}
            onKeyDown={(event) => {
              if (expansionKey(event.key, open)) {
                event.preventDefault();
                useUIStore.getState().toggleProject(project.id);
              }
            }}
          >
            {open ? <FolderOpenIcon size={14} className="tree-node__icon" /> : <FolderIcon size={14} className="tree-node__icon" />}
            <span className="tree-node__name">{project.name}</span>
          </button>
          <span className="tree-node__badge" aria-label={`${project.scripts.length} ${t(project.scripts.length === 1 ? 'viewers.project.script' : 'viewers.project.scripts')}`}>
            {project.scripts.length}
          </span>
          <span className="tree-node__actions">
            {armed && (
              <>
            <IconButton
              className="tree-node__action"
              label={t('mainSidebar.projectSection.newScript')}
              aria-label={`${t('mainSidebar.projectSection.newScript')}: ${project.name}`}
              icon={<PlusIcon size={14} />}
              onClick={newScript}
              data-testid="tree-new-script"
            />
            <NodeActionsButton actions={projectMenu(t, project)} subject={project.name} />
            <button
              type="button"
              className="icon-button tree-node__action tree-node__handle"
              aria-label={`${t('mainSidebar.treeItem.dragHandle')}: ${project.name}`}
              {...sortable.attributes}
              {...sortable.listeners}
              ref={sortable.setActivatorNodeRef}
            >
              <GripIcon size={14} />
            </button>
              </>
            )}
          </span>
        </div>
      {open && (
        <SortableContext items={scriptIds} strategy={verticalListSortingStrategy}>
          <ul id={listId} className="tree-node__children">
            {project.scripts.map((script) => (
              <ScriptNode key={script.id} script={script} token={token} />
            ))}
          </ul>
        </SortableContext>
      )}
    </li>
  );
}
