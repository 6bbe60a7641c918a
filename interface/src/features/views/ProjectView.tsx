// "Project": the scripts of the project chosen in the sidebar, sorted by title in the writer's language.
import { useMemo, type JSX } from 'react';
import { Button } from '../../components/Button';
import { FileIcon, FolderIcon, PlusIcon } from '../../components/icons';
import { useClientLocale, useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { useUIStore } from '../../stores/UIStore';
import { Card, CardGrid, EmptyState, ViewHeader, countText, openScript } from './ContentView';

export function ProjectView(): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const projectId = useUIStore((state) => state.projectViewerId);
  const project = useProjectsStore((state) =>
    projectId === null ? undefined : state.getAllProjects().find((entry) => entry.id === projectId),
  );
  const scripts = useMemo(() => {
    const collator = new Intl.Collator(locale);
    return [...(project?.scripts ?? [])].sort((a, b) => collator.compare(a.title, b.title));
  }, [project, locale]);

  if (project === undefined) {
    return (
      <div className="content-view" data-testid="project-view">
        <EmptyState
          icon={<FolderIcon size={28} />}
          title={t('viewers.project.noProjectSelected')}
          description={t('viewers.project.selectProjectDescription')}
        />
      </div>
    );
  }
  const newScript = () => useUIStore.getState().openNewScriptDialog(project.id);
  return (
    <div className="content-view" data-testid="project-view">
      <ViewHeader
        icon={<FolderIcon />}
        title={project.name}
        count={countText(t, scripts.length, 'viewers.project.script', 'viewers.project.scripts')}
      />
      {scripts.length === 0 ? (
        <EmptyState icon={<FolderIcon size={28} />} title={project.name} description={t('viewers.project.noScriptsYet')}>
          <Button variant="primary" onClick={newScript}>
            <PlusIcon size={14} />
            {t('viewers.project.newScript')}
          </Button>
        </EmptyState>
      ) : (
        <CardGrid testId="project-grid">
          {scripts.map((script) => (
            <Card key={script.id} testId="script-card" onOpen={() => openScript(script.id)}>
              <FileIcon className="card__icon" />
              <span className="card__title">{script.title}</span>
              {script.scenes.length > 0 && (
                <span className="card__meta">
                  {countText(t, script.scenes.length, 'viewers.project.scene', 'viewers.project.scenes')}
                </span>
              )}
            </Card>
          ))}
        </CardGrid>
      )}
    </div>
  );
}
