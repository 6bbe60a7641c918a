// A script in the tree: its title (the click opens it; only the last click wins), a chevron when it has derived
// items, and on hover or focus the favourite star, the actions menu and the drag handle. Ctrl/Cmd-click renames.
import { useSortable } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useState, type JSX } from 'react';
import { ChevronRightIcon, FileIcon, GripIcon } from '../../components/icons';
import { IconButton } from '../../components/IconButton';
import { useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import type { ScriptEntry } from '../../stores/projectTreeTypes';
import { loadAndActivateScript, type ActivationToken } from '../../stores/scriptActivation';
import { useUIStore } from '../../stores/UIStore';
import { StarIcon } from '../sidebar/sidebarIcons';
import { dragId } from './dropRules';
import { EntityGroups, hasEntities } from './EntityGroups';
import { favouriteLabel, scriptMenu } from './nodeActions';
import { expansionKey, openRename, toggleFavoriteWithToast, wantsRename } from './treeActions';
import { NodeActionsButton } from './TreeNodeMenu';

const CONTENT_VIEWS = new Set(['project', 'scenes', 'characters', 'locations']);

export function ScriptNode({ script, token }: { script: ScriptEntry; token: ActivationToken }): JSX.Element {
  const t = useT();
  const isActiveItem = useProjectsStore((state) => state.activeItemId === script.id);
  const onContentView = useUIStore((state) => CONTENT_VIEWS.has(state.currentView));
  const highlighted = isActiveItem && !onContentView;
  const entityViewOpen = useUIStore(
    (state) => state.entityViewerScriptId === script.id && ['scenes', 'characters', 'locations'].includes(state.currentView),
  );
  const listedOpen = useUIStore((state) => state.openScripts.includes(script.id));
  const expandable = hasEntities(script);
  const open = expandable && (listedOpen || entityViewOpen);
  const sortable = useSortable({ id: dragId('script', script.id) });

  const activate = () => {
    token.current = script.id;
    void loadAndActivateScript(script.id, token);
  };
  // The hover actions are built the first time the pointer or the focus reaches the row: a long tree then costs
  // one row of buttons per node touched, not per node drawn.
  const [armed, setArmed] = useState(false);
  const rename = () => openRename('script', script.id, script.title);
  const favourite = () => void toggleFavoriteWithToast(script.id, script.projectId);
  const listId = `tree-script-${script.id}`;
  return (
    <li
      ref={sortable.setNodeRef}
      className={`tree-node${sortable.isDragging ? ' tree-node--dragging' : ''}`}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      data-script-id={script.id}
    >
        <div
          className={`tree-node__row tree-node__row--script${highlighted ? ' tree-node__row--active' : ''}`}
          onPointerEnter={() => setArmed(true)}
          onFocus={() => setArmed(true)}
        >
          {expandable ? (
            <button
              type="button"
              className="tree-node__chevron"
              tabIndex={-1}
              aria-hidden="true"
              onClick={() => useUIStore.getState().toggleScript(script.id)}
            >
              <ChevronRightIcon size={12} className={open ? 'tree-node__chevron-icon--open' : undefined} />
            </button>
          ) : (
            <span className="tree-node__chevron-space" />
          )}
          <button
            type="button"
            className="tree-node__label"
            aria-current={highlighted ? 'page' : undefined}
            aria-expanded={expandable ? open : undefined}
            aria-controls={expandable && open ? listId : undefined}
            title={script.title}
            onClick={(event) => (wantsRename(event) ? rename() : activate())}
            onKeyDown={(event) => {
              if (expandable && expansionKey(event.key, open)) {
                event.preventDefault();
                useUIStore.getState().toggleScript(script.id);
              }
            }}
          >
            <FileIcon size={14} className="tree-node__icon" />
            <span className="tree-node__name">{script.title}</span>
          </button>
          <span className="tree-node__actions">
            {armed && (
              <>
            <IconButton
              className={`tree-node__action${script.isFavorite ? ' tree-node__action--on' : ''}`}
              label={favouriteLabel(t, script)}
              icon={<StarIcon size={14} fill={script.isFavorite ? 'currentColor' : 'none'} />}
              pressed={script.isFavorite}
              onClick={favourite}
              data-testid="tree-favorite"
            />
            <NodeActionsButton actions={scriptMenu(t, script)} subject={script.title} />
            <button
              type="button"
              className="icon-button tree-node__action tree-node__handle"
              aria-label={`${t('mainSidebar.treeItem.dragHandle')}: ${script.title}`}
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
        <div id={listId}>
          <EntityGroups script={script} />
        </div>
      )}
    </li>
  );
}
