// The "Change layout" menu of the script toolbar: which panels are shown and whether the toolbars stay. While it is
// open the toolbar stays visible (isToolbarLocked).
import type { JSX } from 'react';
import { IconButton } from '../components/IconButton';
import { PanelsIcon } from '../components/icons';
import { Menu, MenuCheckboxItem, MenuContent, MenuLabel, MenuSeparator, MenuTrigger } from '../components/Menu';
import { useT } from '../i18n';
import { useUIStore } from '../stores/UIStore';
import { afterEditorOnly, isEditorOnly } from './editorOnly';

export function LayoutMenu(): JSX.Element {
  const t = useT();
  const showMain = useUIStore((state) => state.showMainSidebar);
  const showScene = useUIStore((state) => state.showSceneSidebar);
  const lockToolbar = useUIStore((state) => state.lockScriptToolbar);
  const actions = useUIStore.getState();
  return (
    <Menu onOpenChange={(open) => actions.setToolbarLocked(open)}>
      <MenuTrigger asChild>
        <IconButton label={t('scriptToolbar.layout.tooltip')} icon={<PanelsIcon />} data-testid="layout-menu" />
      </MenuTrigger>
      <MenuContent>
        <MenuLabel>{t('scriptToolbar.layout.panels')}</MenuLabel>
        <MenuCheckboxItem checked={lockToolbar} onCheckedChange={(on) => actions.setLockScriptToolbar(on)}>
          {t('scriptToolbar.layout.lockToolbars')}
        </MenuCheckboxItem>
        <MenuSeparator />
        <MenuCheckboxItem checked={showMain} onCheckedChange={(on) => actions.setShowMainSidebar(on)}>
          {t('scriptToolbar.layout.mainSidebar')}
        </MenuCheckboxItem>
        <MenuCheckboxItem checked={showScene} onCheckedChange={(on) => actions.setShowSceneSidebar(on)}>
          {t('scriptToolbar.layout.sceneSidebar')}
        </MenuCheckboxItem>
        <MenuSeparator />
        <MenuCheckboxItem
          checked={isEditorOnly(showMain, showScene)}
          onCheckedChange={() => actions.setLayout(...afterEditorOnly(showMain, showScene))}
        >
          {t('scriptToolbar.layout.editorOnly')}
        </MenuCheckboxItem>
      </MenuContent>
    </Menu>
  );
}
