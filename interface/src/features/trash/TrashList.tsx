// The trash's side list: "Empty" in its header, then every trashed script, newest first, with the time since its
// deletion and its project. Selecting one shows its preview; each offers restore and delete for good. In the narrow
// layout this list is the whole screen, and a selected script's preview takes its place until "back".
import { useMemo, useState, type JSX } from 'react';
import { Button } from '../../components/Button';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { IconButton } from '../../components/IconButton';
import { Spinner } from '../../components/Spinner';
import { formatRelativeTime, useClientLocale, useT } from '../../i18n';
import { useTrashStore } from '../../stores/TrashStore';
import { useWideWindow } from '../../shell/useWideWindow';
import { RestoreIcon, TrashIcon } from './trashIcons';
import { deleteForeverWithToast, emptyTrashWithToast, restoreWithToast } from './trashActions';
import { trashItems, type TrashItem } from './trashItems';
import { TrashPreview } from './TrashPreview';
import { useTrashFollowsUser } from './useTrashFollowsUser';
import './trash.css';

function TrashRow({ item, selected, onDelete }: { item: TrashItem; selected: boolean; onDelete(): void }): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const select = () => {
    const trash = useTrashStore.getState();
    trash.setSelectedTrashItem(item.id, 'script');
    void trash.loadTrashedScriptContent(item.id);
  };
  const projectName = item.projectName ?? t('viewers.trash.sidebar.unknownProject');
  return (
    <li className={`trash-row${selected ? ' trash-row--selected' : ''}`} data-testid="trash-item" data-script-id={item.id}>
      <button type="button" className="trash-row__main" aria-current={selected ? 'true' : undefined} onClick={select}>
        <span className="trash-row__title" title={item.title}>
          {item.title}
        </span>
        <span className="trash-row__meta">
          {item.deletedAt > 0 ? `${formatRelativeTime(item.deletedAt, locale)} · ` : ''}
          {projectName}
        </span>
      </button>
      <span className="trash-row__actions">
        <IconButton
          label={t('viewers.trash.sidebar.restoreScript')}
          icon={<RestoreIcon size={14} />}
          onClick={() => void restoreWithToast(item.id)}
          data-testid="trash-restore"
        />
        <IconButton
          label={t('viewers.trash.sidebar.deletePermanently')}
          icon={<TrashIcon size={14} />}
          onClick={onDelete}
          data-testid="trash-delete"
        />
      </span>
    </li>
  );
}

export function TrashList(): JSX.Element {
  const t = useT();
  const wide = useWideWindow();
  useTrashFollowsUser();
  const projects = useTrashStore((state) => state.trashedProjects);
  const scripts = useTrashStore((state) => state.trashedScripts);
  const loading = useTrashStore((state) => state.isLoadingTrash);
  const selectedId = useTrashStore((state) => state.selectedTrashItemId);
  const items = useMemo(() => trashItems(projects, scripts), [projects, scripts]);
  const [confirmEmpty, setConfirmEmpty] = useState(false);
  const [deleting, setDeleting] = useState<TrashItem | null>(null);

  if (!wide && selectedId !== null) return <TrashPreview onBack={() => useTrashStore.getState().setSelectedTrashItem(null, null)} />;

  return (
    <section className="trash-list" aria-label={t('viewers.trash.sidebar.trash')} data-testid="trash-list">
      <header className="trash-list__header">
        <h2 className="trash-list__title">{t('viewers.trash.sidebar.trash')}</h2>
        {loading && <Spinner label={t('viewers.trash.viewer.loading')} size={12} />}
        <Button size="sm" variant="ghost" disabled={items.length === 0} onClick={() => setConfirmEmpty(true)} data-testid="trash-empty">
          {t('viewers.trash.sidebar.empty')}
        </Button>
      </header>
      {items.length === 0 ? (
        <p className="trash-list__empty">{loading ? '' : t('viewers.trash.sidebar.trashIsEmpty')}</p>
      ) : (
        <ul className="trash-list__items">
          {items.map((item) => (
            <TrashRow key={item.id} item={item} selected={item.id === selectedId} onDelete={() => setDeleting(item)} />
          ))}
        </ul>
      )}
      <ConfirmDialog
        open={confirmEmpty}
        onOpenChange={setConfirmEmpty}
        title={t('viewers.trash.sidebar.emptyTrashTitle')}
        description={t('viewers.trash.sidebar.emptyTrashDescription')}
        confirmLabel={t('viewers.trash.sidebar.emptyTrash')}
        cancelLabel={t('common.cancel')}
        closeLabel={t('common.close')}
        onConfirm={emptyTrashWithToast}
      />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={`${t('viewers.trash.sidebar.deleteScriptTitle')} ${deleting?.title ?? ''}${t('viewers.trash.sidebar.deleteScriptTitleEnd')}`}
        description={t('viewers.trash.sidebar.deleteScriptDescription')}
        confirmLabel={t('viewers.trash.viewer.deletePermanently')}
        cancelLabel={t('common.cancel')}
        closeLabel={t('common.close')}
        onConfirm={() => (deleting === null ? undefined : deleteForeverWithToast(deleting.id))}
      />
    </section>
  );
}
