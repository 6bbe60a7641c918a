// The actions of a tree node: the "Actions" button's menu (keyboard and pointer) and the node's context menu (right
// click, the context-menu key, Shift+F10), each given its items.
import { Fragment, type JSX, type ReactNode } from 'react';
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

export function NodeContextMenu({ actions, children }: { actions: NodeAction[]; children: ReactNode }): JSX.Element {
  return (
    <ContextMenu>
      <ContextMenuTrigger>{children}</ContextMenuTrigger>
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
