// The main sidebar's project tree: the "Private" section with its projects, each expandable to its scripts. A click
// (or Enter/Space, as every row is a button) on a script opens it; the open script is highlighted. Each project
// offers "New Script". Expanded projects and the section's state are kept in the writer's preferences.
import { useRef, type JSX } from 'react';
import { ChevronRightIcon, PlusIcon } from '../../components/icons';
import { Spinner } from '../../components/Spinner';
import { useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import type { ProjectEntry } from '../../stores/projectTreeTypes';
import { loadAndActivateScript, type ActivationToken } from '../../stores/scriptActivation';
import { useUIStore } from '../../stores/UIStore';
import './projectTree.css';

function Chevron({ open }: { open: boolean }): JSX.Element {
  return (
    <span className={`project-tree__chevron${open ? ' project-tree__chevron--open' : ''}`}>
      <ChevronRightIcon size={14} />
    </span>
  );
}

function ProjectNode({ project, token }: { project: ProjectEntry; token: ActivationToken }): JSX.Element {
  const t = useT();
  const open = useUIStore((state) => state.openProjects.includes(project.id));
  const activeItemId = useProjectsStore((state) => state.activeItemId);
  const openScript = (scriptId: string) => {
    token.current = scriptId;
    void loadAndActivateScript(scriptId, token);
  };
  const groupId = `project-${project.id}-scripts`;
  return (
    <li className="project-tree__project">
      <div className="project-tree__row">
        <button
          type="button"
          className="project-tree__item project-tree__item--project"
          aria-expanded={open}
          aria-controls={groupId}
          onClick={() => useUIStore.getState().toggleProject(project.id)}
        >
          <Chevron open={open} />
          <span className="project-tree__name">{project.name}</span>
        </button>
        <button
          type="button"
          className="project-tree__add"
          aria-label={`${t('mainSidebar.projectSection.newScript')}: ${project.name}`}
          title={t('mainSidebar.projectSection.newScript')}
          onClick={() => useUIStore.getState().openNewScriptDialog(project.id)}
        >
          <PlusIcon size={14} />
        </button>
      </div>
      {open && (
        <ul id={groupId} className="project-tree__scripts">
          {project.scripts.map((script) => (
            <li key={script.id}>
              <button
                type="button"
                className={`project-tree__item project-tree__item--script${
                  script.id === activeItemId ? ' project-tree__item--active' : ''
                }`}
                aria-current={script.id === activeItemId ? 'page' : undefined}
                data-script-id={script.id}
                onClick={() => openScript(script.id)}
              >
                <span className="project-tree__name">{script.title}</span>
              </button>
            </li>
          ))}
          <li>
            <button
              type="button"
              className="project-tree__item project-tree__item--new"
              onClick={() => useUIStore.getState().openNewScriptDialog(project.id)}
            >
              <PlusIcon size={14} />
              <span>{t('mainSidebar.projectSection.newScript')}</span>
            </button>
          </li>
        </ul>
      )}
    </li>
  );
}

export function ProjectTreePanel(): JSX.Element {
  const t = useT();
  const projects = useProjectsStore((state) => state.privateProjects);
  const loading = useProjectsStore((state) => state.isLoadingProjects);
  const sectionOpen = useUIStore((state) => state.privateOpen);
  // The script asked for last: an older, slower activation then stops before it replaces anything.
  const token = useRef<ActivationToken>({ current: null }).current;
  return (
    <nav className="project-tree" aria-label={t('workspace.projectTree.label')}>
      <button
        type="button"
        className="project-tree__section"
        aria-expanded={sectionOpen}
        onClick={() => useUIStore.getState().setPrivateOpen(!sectionOpen)}
      >
        <Chevron open={sectionOpen} />
        <span>{t('mainSidebar.privateSection')}</span>
        {loading && <Spinner label={t('workspace.projectTree.loading')} size={12} />}
      </button>
      {sectionOpen &&
        (projects.length === 0 && !loading ? (
          <p className="project-tree__empty">{t('mainSidebar.projectSection.noProjects')}</p>
        ) : (
          <ul className="project-tree__projects">
            {projects.map((project) => (
              <ProjectNode key={project.id} project={project} token={token} />
            ))}
          </ul>
        ))}
    </nav>
  );
}
