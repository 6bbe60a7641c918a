// The actions of a tree node: the "Actions" button's menu (keyboard and pointer) and the node's context menu (right
// click, the context-menu key, Shift+F10), each given its items.
import { Fragment, useRef, useState, type JSX, type ReactNode } from 'react';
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

/**
 * A chosen action runs once its menu has finished closing and has given the focus back: an action that opens a
 * dialog then keeps the focus in the dialog (which gives it back to the same place when it closes). Running it at
 * the choice would let the closing menu take the focus out of the new dialog.
 */
function useActionAfterClose(): { choose(run: () => void): () => void; onCloseAutoFocus(): void } {
  const pending = useRef<(() => void) | null>(null);
  return {
    choose: (run) => () => {
      pending.current = run;
    },
    onCloseAutoFocus: () => {
      const run = pending.current;
      pending.current = null;
      if (run === null) return;
      // The menu gives the focus back right after this handler; the action runs after that.
      window.setTimeout(run, 0);
    },
  };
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
  const after = useActionAfterClose();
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
      <ContextMenuContent onCloseAutoFocus={after.onCloseAutoFocus}>
        {actions.map((action) => (
          <Fragment key={action.label}>
            {action.separated === true && <ContextMenuSeparator />}
            <ContextMenuItem onSelect={after.choose(action.run)}>{action.label}</ContextMenuItem>
          </Fragment>
        ))}
      </ContextMenuContent>
    </ContextMenu>
  );
}

export function NodeActionsButton({ actions, subject }: { actions: NodeAction[]; subject: string }): JSX.Element {
  const t = useT();
  const label = t('mainSidebar.treeItem.actions');
  const after = useActionAfterClose();
  return (
    <Menu>
      <Tooltip content={label}>
        <MenuTrigger className="icon-button tree-node__action" aria-label={`${label}: ${subject}`} data-testid="tree-node-actions">
          <MoreIcon size={14} />
        </MenuTrigger>
      </Tooltip>
      <MenuContent align="start" onCloseAutoFocus={after.onCloseAutoFocus}>
        {actions.map((action, index) => (
          <Fragment key={action.label}>
            {action.separated === true && index > 0 && <MenuSeparator />}
            <MenuItem onSelect={after.choose(action.run)} data-testid={action.testId}>
              {action.label}
            </MenuItem>
          </Fragment>
        ))}
      </MenuContent>
    </Menu>
  );
}
