// "Create New Script": a project (offered sorted by name, the one whose "New Script" opened the dialog preselected)
// and a title. The script is stored first and then opened; on failure the dialog stays open with what was typed.
import { useEffect, useMemo, useState, type FormEvent, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { useClientLocale, useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { useUIStore } from '../../stores/UIStore';
import { useUserStore } from '../../stores/UserStore';

export function NewScriptDialog(): JSX.Element {
  const t = useT();
  const open = useUIStore((state) => state.showNewScriptDialog);
  const targetProjectId = useUIStore((state) => state.newScriptTargetProjectId);
  const privateProjects = useProjectsStore((state) => state.privateProjects);
  const publicProjects = useProjectsStore((state) => state.publicProjects);
  const anonymous = useUserStore((state) => state.isAnonymous);
  const { locale } = useClientLocale();
  const projects = useMemo(() => {
    const collator = new Intl.Collator(locale);
    return [...privateProjects, ...publicProjects].sort((a, b) => collator.compare(a.name, b.name));
  }, [privateProjects, publicProjects, locale]);
  const [projectId, setProjectId] = useState('');
  const [title, setTitle] = useState('');
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    if (!open) return;
    setTitle('');
    setProjectId(targetProjectId ?? projects[0]?.id ?? '');
    // Only when the dialog opens: later tree changes must not change the writer's choice.
  }, [open]);

  const close = (next: boolean) => useUIStore.getState().setShowNewScriptDialog(next);
  const trimmed = title.trim();

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (trimmed === '' || projectId === '' || creating) return;
    setCreating(true);
    try {
      await useProjectsStore.getState().createScript(trimmed, projectId);
      close(false);
    } catch (error) {
      console.error('Error creating script:', error);
    } finally {
      setCreating(false);
    }
  };

  const note = anonymous ? ` ${t('modals.newScript.anonymousNote')}` : '';
  if (projects.length === 0) {
    return (
      <Dialog
        open={open}
        onOpenChange={close}
        title={t('modals.newScript.title')}
        description={t('modals.newScript.noProjectsDescription')}
        closeLabel={t('common.close')}
        footer={
          <>
            <Button onClick={() => close(false)}>{t('common.cancel')}</Button>
            <Button
              variant="primary"
              onClick={() => {
                close(false);
                useUIStore.getState().setShowNewProjectDialog(true);
              }}
            >
              {t('modals.newScript.createProjectButton')}
            </Button>
          </>
        }
      />
    );
  }
  return (
    <Dialog
      open={open}
      onOpenChange={close}
      title={t('modals.newScript.title')}
      description={`${t('modals.newScript.description')}${note}`}
      closeLabel={t('common.close')}
    >
      <form className="form" onSubmit={(event) => void submit(event)}>
        <label className="form__label" htmlFor="new-script-project">
          {t('modals.newScript.projectLabel')}
        </label>
        <select
          id="new-script-project"
          className="form__input"
          value={projectId}
          onChange={(event) => setProjectId(event.target.value)}
        >
          <option value="" disabled>
            {t('modals.newScript.projectPlaceholder')}
          </option>
          {projects.map((project) => (
            <option key={project.id} value={project.id}>
              {project.name}
            </option>
          ))}
        </select>
        <label className="form__label" htmlFor="new-script-title">
          {t('modals.newScript.titleLabel')}
        </label>
        <input
          id="new-script-title"
          className="form__input"
          value={title}
          placeholder={t('modals.newScript.titlePlaceholder')}
          onChange={(event) => setTitle(event.target.value)}
          autoFocus
        />
        <footer className="dialog__footer">
          <Button onClick={() => close(false)}>{t('common.cancel')}</Button>
          <Button variant="primary" type="submit" disabled={trimmed === '' || projectId === '' || creating}>
            {t(creating ? 'modals.newScript.creatingButton' : 'modals.newScript.createButton')}
          </Button>
        </footer>
      </form>
    </Dialog>
  );
}
