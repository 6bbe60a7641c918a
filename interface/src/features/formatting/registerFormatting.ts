// The formatting feature: the editor's formatting commands and the writer's key bindings (both routes), the
// formatting bar below the script, the script bar's toggles, the character suggestions, the page bands and the
// Shortcuts tab of the settings.
import { activeEditor } from '../../editor/activeEditor';
import { registerEditorShortcutActions } from './editorShortcutActions';
import { atToolbarPlace, registerShellSlots } from '../../shell/shellSlots';
import { linkShortcutsToPreferences, useShortcutsStore } from '../../stores/ShortcutsStore';
import { registerGlobalShortcutDispatcher } from '../../stores/shortcuts/shortcutDispatch';
import { useUIStore } from '../../stores/UIStore';
import { registerSettingsTab } from '../settings/settingsTabs';
import { CharacterSuggestionList } from './CharacterSuggestionList';
import { FormattingPlugin } from './FormattingPlugin';
import { FormattingToolbar } from './FormattingToolbar';
import { PageBandsPlugin } from './PageBandsPlugin';
import { PageCountIndicator } from './PageCountIndicator';
import { SCRIPT_BAR_TOGGLES } from './ScriptBarToggles';
import { ShortcutsTab } from './ShortcutsTab';
import { registerUIShortcutActions } from './uiShortcutActions';

const TOGGLE_PLACES = ['pagination', 'outlines', 'commenting', 'focus'] as const;

export function register(): void {
  linkShortcutsToPreferences(useUIStore);
  registerEditorShortcutActions(activeEditor);
  registerUIShortcutActions();
  if (typeof window !== 'undefined') registerGlobalShortcutDispatcher(useShortcutsStore);
  registerShellSlots({
    ScriptToolbarBottom: FormattingToolbar,
    scriptToolbarButtons: [
      atToolbarPlace(PageCountIndicator, 'pageCount'),
      ...SCRIPT_BAR_TOGGLES.map((button, index) => atToolbarPlace(button, TOGGLE_PLACES[index]!)),
    ],
    editorPlugins: [FormattingPlugin, CharacterSuggestionList, PageBandsPlugin],
  });
  registerSettingsTab({ id: 'shortcuts', Component: ShortcutsTab });
}
