// The English table: always present, the reference every other language mirrors key for key. A namespace is one
// JSON file here and one line below.
import common from './common.json';
import feedback from './feedback.json';
import pageTitles from './pageTitles.json';
import mainSidebar from './mainSidebar.json';
import sceneSidebar from './sceneSidebar.json';
import modals from './modals.json';
import scriptToolbar from './scriptToolbar.json';
import settings from './settings.json';
import viewers from './viewers.json';
import editor from './editor.json';
import mobile from './mobile.json';
import notifications from './notifications.json';
import toasts from './toasts.json';
import historyPanel from './historyPanel.json';
import workspace from './workspace.json';

export const english = {
  common,
  feedback,
  pageTitles,
  mainSidebar,
  sceneSidebar,
  modals,
  scriptToolbar,
  settings,
  viewers,
  editor,
  mobile,
  notifications,
  toasts,
  historyPanel,
  workspace,
};
