// The trash view's content: the selected trashed script in a read-only editor that shows every node kind as the
// editor does, with its title, "Restore" (which also goes back to the script view) and "Delete" (after a
// confirmation). Without a selection it says how to get one.
import { useState, type JSX } from 'react';
import { Button } from '../../components/Button';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { IconButton } from '../../components/IconButton';
import { ChevronRightIcon } from '../../components/icons';
import { Spinner } from '../../components/Spinner';
import { ScriptEditor } from '../../editor/ScriptEditor';
import { useT } from '../../i18n';
import { useTrashStore } from '../../stores/TrashStore';
import { useUIStore } from '../../stores/UIStore';
import { TrashIcon } from './trashIcons';
import { deleteForeverWithToast, restoreWithToast } from './trashActions';
import './trash.css';

export function TrashPreview({ onBack }: { onBack?: () => void }): JSX.Element {
  const t = useT();
  const selectedId = useTrashStore((state) => state.selectedTrashItemId);
  const title = useTrashStore((state) => state.trashedScriptTitle);
  const content = useTrashStore((state) => state.trashedScriptContent);
  const loading = useTrashStore((state) => state.isLoadingTrashedContent);
  const fontSize = useUIStore((state) => state.editorFontSize);
  const [confirmDelete, setConfirmDelete] = useState(false);

  if (selectedId === null) {
    return (
      <div className="trash-preview trash-preview--empty" data-testid="trash-preview">
        <TrashIcon size={32} className="trash-preview__mark" />
        <h1 className="trash-preview__heading">{t('viewers.trash.viewer.trashPreview')}</h1>
        <p className="trash-preview__hint">{t('viewers.trash.viewer.selectScriptToPreview')}</p>
      </div>
    );
  }

  return (
    <div className="trash-preview" data-testid="trash-preview">
      <header className="trash-preview__header">
        {onBack !== undefined && (
          <IconButton
            label={t('common.back')}
            icon={<ChevronRightIcon className="trash-preview__back-icon" />}
            onClick={onBack}
          />
        )}
        <h1 className="trash-preview__title" title={title ?? undefined}>
          {title ?? t('viewers.trash.viewer.notAvailable')}
        </h1>
        <Button size="sm" variant="primary" onClick={() => void restoreWithToast(selectedId, true)} data-testid="preview-restore">
          {t('viewers.trash.viewer.restore')}
        </Button>
        <Button size="sm" variant="danger" onClick={() => setConfirmDelete(true)} data-testid="preview-delete">
          {t('viewers.trash.viewer.delete')}
        </Button>
      </header>
      <div className="trash-preview__body">
        {loading ? (
          <div className="trash-preview__centred">
            <Spinner label={t('viewers.trash.viewer.loading')} size={20} />
          </div>
        ) : content === null ? (
          <p className="trash-preview__centred trash-preview__hint">{t('viewers.trash.viewer.noContent')}</p>
        ) : (
          <ScriptEditor key={selectedId} content={content} readOnly fontSize={fontSize} />
        )}
      </div>
      <footer className="trash-preview__footer">{t('viewers.trash.viewer.readOnlyPreview')}</footer>
      <ConfirmDialog
        open={confirmDelete}
        onOpenChange={setConfirmDelete}
        title={t('viewers.trash.viewer.deleteScriptTitle')}
        description={t('viewers.trash.viewer.deleteScriptDescription')}
        confirmLabel={t('viewers.trash.viewer.deletePermanently')}
        cancelLabel={t('common.cancel')}
        closeLabel={t('common.close')}
        onConfirm={() => deleteForeverWithToast(selectedId)}
      />
    </div>
  );
}
