// "Create New Project": a name, trimmed and not empty. Enter submits once: a second Enter while the first is still
// being stored does nothing, so a quick double press never makes two projects. On failure the dialog stays open
// with what was typed.
import { useEffect, useRef, useState, type FormEvent, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { useUIStore } from '../../stores/UIStore';
import { useUserStore } from '../../stores/UserStore';

export function NewProjectDialog(): JSX.Element {
  const t = useT();
  const open = useUIStore((state) => state.showNewProjectDialog);
  const anonymous = useUserStore((state) => state.isAnonymous);
  const [name, setName] = useState('');
  const [creating, setCreating] = useState(false);
  const running = useRef(false);

  useEffect(() => {
    if (open) setName('');
  }, [open]);

  const close = (next: boolean) => {
    if (!running.current) useUIStore.getState().setShowNewProjectDialog(next);
  };
  const trimmed = name.trim();

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    const userId = useUserStore.getState().currentUser?.id;
    if (trimmed === '' || running.current || userId === undefined) return;
    running.current = true;
    setCreating(true);
    try {
      await useProjectsStore.getState().createProject(trimmed, true, userId);
      running.current = false;
      close(false);
    } catch (error) {
      console.error('Error creating project:', error);
    } finally {
      running.current = false;
      setCreating(false);
    }
  };

  const note = anonymous ? ` ${t('modals.newProject.anonymousNote')}` : '';
  return (
    <Dialog
      open={open}
      onOpenChange={close}
      title={t('modals.newProject.title')}
      description={`${t('modals.newProject.description')}${note}`}
      closeLabel={t('common.close')}
    >
      <form className="form" onSubmit={(event) => void submit(event)} data-testid="new-project-form">
        <label className="form__label" htmlFor="new-project-name">
          {t('modals.newProject.projectNameLabel')}
        </label>
        <input
          id="new-project-name"
          className="form__input"
          value={name}
          placeholder={t('modals.newProject.projectNamePlaceholder')}
          onChange={(event) => setName(event.target.value)}
          autoComplete="off"
          autoFocus
        />
        <footer className="dialog__footer">
          <Button onClick={() => close(false)} disabled={creating}>
            {t('common.cancel')}
          </Button>
          <Button variant="primary" type="submit" disabled={trimmed === '' || creating}>
            {t(creating ? 'modals.newProject.creatingButton' : 'modals.newProject.createButton')}
          </Button>
        </footer>
      </form>
    </Dialog>
  );
}
