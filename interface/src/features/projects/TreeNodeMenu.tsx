// The actions of a tree node: the "Actions" button's menu (keyboard and pointer) and the node's context menu (right
// click, the context-menu key, Shift+F10), each given its items.
import { Fragment, useState, type JSX, type ReactNode } from 'react';
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuSeparator, ContextMenuTrigger } from '../../components/ContextMenu';
import { MoreIcon } from '../../components/icons';
import { Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger } from '../../components/Menu';
import { Tooltip } from '../../components/Tooltip';
import { useT } from '../../i18n';

export interface NodeAction {
  label: string;
  run(): void;
  /** Drawn with a separator before it. */
  separated?: boolean;
  testId?: string;
}

// The menu gives the focus back to what opened it as it closes; an action that opens a dialog runs after that, so
// the dialog keeps the focus (and gives it back to the same place when it closes).
function afterMenuCloses(run: () => void): () => void {
  return () => window.setTimeout(run, 0);
}

/**
 * One context menu for a whole list of nodes (one menu per node would cost every node its own menu root): the
 * right-clicked node's actions, from `actionsAt`, which gets the event's target and answers null where no menu
 * belongs.
 */
export function SharedContextMenu({
  actionsAt,
  children,
}: {
  actionsAt: (target: Element) => NodeAction[] | null;
  children: ReactNode;
}): JSX.Element {
  const [actions, setActions] = useState<NodeAction[]>([]);
  return (
    <ContextMenu>
      <ContextMenuTrigger>
        <div
          className="shared-context-menu"
          onContextMenu={(event) => {
            const found = event.target instanceof Element ? actionsAt(event.target) : null;
            if (found === null) {
              event.preventDefault();
              return;
            }
            setActions(found);
          }}
        >
          {children}
        </div>
      </ContextMenuTrigger>
      <ContextMenuContent>
        {actions.map((action) => (
          <Fragment key={action.label}>
            {action.separated === true && <ContextMenuSeparator />}
            <ContextMenuItem onSelect={afterMenuCloses(action.run)}>{action.label}</ContextMenuItem>
          </Fragment>
        ))}
      </ContextMenuContent>
    </ContextMenu>
  );
}

export function NodeActionsButton({ actions, subject }: { actions: NodeAction[]; subject: string }): JSX.Element {
  const t = useT();
  const label = t('mainSidebar.treeItem.actions');
  return (
    <Menu>
      <Tooltip content={label}>
        <MenuTrigger className="icon-button tree-node__action" aria-label={`${label}: ${subject}`} data-testid="tree-node-actions">
          <MoreIcon size={14} />
        </MenuTrigger>
      </Tooltip>
      <MenuContent align="start">
        {actions.map((action, index) => (
          <Fragment key={action.label}>
            {action.separated === true && index > 0 && <MenuSeparator />}
            <MenuItem onSelect={afterMenuCloses(action.run)} data-testid={action.testId}>
              {action.label}
            </MenuItem>
          </Fragment>
        ))}
      </MenuContent>
    </Menu>
  );
}
