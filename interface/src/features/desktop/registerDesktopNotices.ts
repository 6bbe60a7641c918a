// What the desktop window tells the page about itself: after the page's process died, the window loads the page
// again (the engine kept every saved word) and says so here.
import { toast } from '../../components/toast';
import { workspaceBridge } from '../../stores/workspaceEngine';

export function register(): void {
  workspaceBridge().subscribe('desktop.reloaded', () => {
    toast.info('statePersistence.pageReloaded');
  });
}
