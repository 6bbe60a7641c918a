// The content views in the shell: favourites, a project's scripts, and a script's scenes, characters and locations.
import { registerShellSlots } from '../../shell/shellSlots';
import { CharactersView, LocationsView, ScenesView } from './EntityViews';
import { FavoritesView } from './FavoritesView';
import { ProjectView } from './ProjectView';

export function register(): void {
  registerShellSlots({
    views: { favorites: FavoritesView, project: ProjectView, scenes: ScenesView, characters: CharactersView, locations: LocationsView },
  });
}
