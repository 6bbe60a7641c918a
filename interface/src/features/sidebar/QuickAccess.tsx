// The main sidebar's quick access: Favorites (with the number of favourite scripts), Trash (with the number of
// trashed scripts; the trash is reloaded for the current user before its view opens) and Settings. The entry of the
// current view is marked as the current page.
import type { JSX, ReactNode } from 'react';
import { useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { useTrashStore } from '../../stores/TrashStore';
import { useUIStore, type View } from '../../stores/UIStore';
import { useUserStore } from '../../stores/UserStore';
import { SettingsIcon, StarIcon, TrashIcon } from './sidebarIcons';
import './sidebar.css';

function Entry({
  view,
  icon,
  label,
  badge,
  onOpen,
}: {
  view: View;
  icon: ReactNode;
  label: string;
  badge: number;
  onOpen: () => void;
}): JSX.Element {
  const current = useUIStore((state) => state.currentView === view);
  return (
    <li>
      <button
        type="button"
        className={`quick-access__item${current ? ' quick-access__item--current' : ''}`}
        aria-current={current ? 'page' : undefined}
        data-testid={`quick-access-${view}`}
        onClick={onOpen}
      >
        {icon}
        <span className="quick-access__label">{label}</span>
        {badge > 0 && <span className="quick-access__badge">{badge}</span>}
      </button>
    </li>
  );
}

export function QuickAccess(): JSX.Element | null {
  const t = useT();
  const loading = useProjectsStore((state) => state.isLoadingProjects);
  const favourites = useProjectsStore((state) =>
    [...state.privateProjects, ...state.publicProjects].reduce(
      (count, project) => count + project.scripts.filter((script) => script.isFavorite).length,
      0,
    ),
  );
  const trashed = useTrashStore(
    (state) =>
      state.trashedScripts.length + state.trashedProjects.reduce((count, project) => count + project.scripts.length, 0),
  );
  if (loading) return null;
  const navigate = (view: View) => useUIStore.getState().navigateTo(view);
  const openTrash = async () => {
    const userId = useUserStore.getState().currentUser?.id;
    if (userId !== undefined) await useTrashStore.getState().loadTrash(userId);
    navigate('trash');
  };
  return (
    <ul className="quick-access" aria-label={t('pageTitles.settings')}>
      <Entry
        view="favorites"
        icon={<StarIcon />}
        label={t('mainSidebar.quickAccess.favorites')}
        badge={favourites}
        onOpen={() => navigate('favorites')}
      />
      <Entry
        view="trash"
        icon={<TrashIcon />}
        label={t('mainSidebar.quickAccess.trash')}
        badge={trashed}
        onOpen={() => void openTrash()}
      />
      <Entry
        view="settings"
        icon={<SettingsIcon />}
        label={t('mainSidebar.quickAccess.settings')}
        badge={0}
        onOpen={() => navigate('settings')}
      />
    </ul>
  );
}
