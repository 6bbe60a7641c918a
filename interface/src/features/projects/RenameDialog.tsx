// "Rename" for a project or a script: opens with the current name, saves the trimmed name (never an empty one) once
// per Enter, and stays open with what was typed when the save fails.
import { useEffect, useRef, useState, type FormEvent, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { useUIStore, type RenameDialogData } from '../../stores/UIStore';
import { useUserStore } from '../../stores/UserStore';

async function rename(item: RenameDialogData, name: string): Promise<void> {
  const projects = useProjectsStore.getState();
  if (item.kind === 'project') {
    const userId = useUserStore.getState().currentUser?.id;
    if (userId === undefined) throw new Error('User not authenticated');
    const isPrivate = projects.privateProjects.some((project) => project.id === item.id);
    await projects.renameProject(item.id, name, isPrivate, userId);
    return;
  }
  const found = projects.findScript(item.id);
  if (found === null) throw new Error('Script not found');
  await projects.renameScript(item.id, name, found.project.id);
}

export function RenameDialog(): JSX.Element {
  const t = useT();
  const open = useUIStore((state) => state.showRenameDialog);
  const item = useUIStore((state) => state.renameDialogData);
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);
  const running = useRef(false);

  useEffect(() => {
    if (open) setName(item?.name ?? '');
  }, [open, item]);

  const close = (next: boolean) => {
    if (!running.current) useUIStore.getState().setShowRenameDialog(next, next ? item : null);
  };
  const trimmed = name.trim();

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (item === null || trimmed === '' || running.current) return;
    running.current = true;
    setSaving(true);
    try {
      await rename(item, trimmed);
      running.current = false;
      close(false);
    } catch (error) {
      console.error('Error renaming item:', error);
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={close} title={t('mainSidebar.treeItem.rename')} closeLabel={t('common.close')}>
      <form className="form" onSubmit={(event) => void submit(event)} data-testid="rename-form">
        <label className="form__label" htmlFor="rename-name">
          {t('modals.rename.nameLabel')}
        </label>
        <input
          id="rename-name"
          className="form__input"
          value={name}
          onChange={(event) => setName(event.target.value)}
          onFocus={(event) => event.target.select()}
          autoComplete="off"
          autoFocus
        />
        <footer className="dialog__footer">
          <Button onClick={() => close(false)} disabled={saving}>
            {t('common.cancel')}
          </Button>
          <Button variant="primary" type="submit" disabled={trimmed === '' || saving}>
            {t('common.save')}
          </Button>
        </footer>
      </form>
    </Dialog>
  );
}
