// "Favorites": every favourite script as a card with its title and scene count; the star removes the favourite.
import type { JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { FileIcon } from '../../components/icons';
import { useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { StarIcon } from '../sidebar/sidebarIcons';
import { toggleFavoriteWithToast } from '../projects/treeActions';
import { Card, CardGrid, EmptyState, ViewHeader, countText, openScript } from './ContentView';

export function FavoritesView(): JSX.Element {
  const t = useT();
  // The store's lists change identity on every patch; the favourites are derived from them here.
  const privateProjects = useProjectsStore((state) => state.privateProjects);
  const publicProjects = useProjectsStore((state) => state.publicProjects);
  const favourites = [...privateProjects, ...publicProjects].flatMap((project) =>
    project.scripts.filter((script) => script.isFavorite),
  );
  return (
    <div className="content-view" data-testid="favorites-view">
      <ViewHeader
        icon={<StarIcon />}
        title={t('viewers.favorites.title')}
        count={countText(t, favourites.length, 'viewers.favorites.script', 'viewers.favorites.scripts')}
      />
      {favourites.length === 0 ? (
        <EmptyState
          icon={<StarIcon size={28} />}
          title={t('viewers.favorites.emptyStateTitle')}
          description={t('viewers.favorites.emptyStateDescription')}
        />
      ) : (
        <CardGrid testId="favorites-grid">
          {favourites.map((script) => (
            <Card
              key={script.id}
              testId="favorite-card"
              onOpen={() => openScript(script.id)}
              aside={
                <IconButton
                  className="card__star"
                  label={t('viewers.favorites.removeFromFavorites')}
                  icon={<StarIcon size={16} fill="currentColor" />}
                  onClick={() => void toggleFavoriteWithToast(script.id, script.projectId)}
                />
              }
            >
              <FileIcon className="card__icon" />
              <span className="card__title">{script.title}</span>
              <span className="card__meta">{`${script.scenes.length} ${t('viewers.favorites.scenes')}`}</span>
            </Card>
          ))}
        </CardGrid>
      )}
    </div>
  );
}
