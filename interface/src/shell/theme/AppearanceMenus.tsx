// The "Theme" and "Language" submenus of the user menu: the current choice marked, a choice applied at once.
import type { JSX } from 'react';
import { MenuRadioGroup, MenuRadioItem, MenuSub, MenuSubContent, MenuSubTrigger } from '../../components/Menu';
import { LANGUAGES, useClientLocale, useT, type LanguageCode } from '../../i18n';
import { isThemeChoice, setThemeChoice, useThemeStore } from './themeStore';
import { LanguageFlag } from './LanguageFlag';
import { themeStorage } from './ThemeProvider';
import './appearance.css';

export function ThemeSubmenu(): JSX.Element {
  const t = useT();
  const choice = useThemeStore((state) => state.choice);
  return (
    <MenuSub>
      <MenuSubTrigger>{t('mainSidebar.userMenu.theme.title')}</MenuSubTrigger>
      <MenuSubContent>
        <MenuRadioGroup
          value={choice}
          onValueChange={(value) => {
            if (isThemeChoice(value)) void setThemeChoice(value, themeStorage);
          }}
        >
          <MenuRadioItem value="light">{t('mainSidebar.userMenu.theme.light')}</MenuRadioItem>
          <MenuRadioItem value="dark">{t('mainSidebar.userMenu.theme.dark')}</MenuRadioItem>
          <MenuRadioItem value="system">{t('mainSidebar.userMenu.theme.system')}</MenuRadioItem>
        </MenuRadioGroup>
      </MenuSubContent>
    </MenuSub>
  );
}

export function LanguageSubmenu(): JSX.Element {
  const t = useT();
  const { locale, setLocale } = useClientLocale();
  return (
    <MenuSub>
      <MenuSubTrigger>{t('mainSidebar.userMenu.language.title')}</MenuSubTrigger>
      <MenuSubContent>
        <MenuRadioGroup value={locale} onValueChange={(code) => void setLocale(code as LanguageCode)}>
          {LANGUAGES.map((language) => (
            <MenuRadioItem key={language.code} value={language.code}>
              <span className="language-choice">
                <LanguageFlag country={language.flag} />
                <span lang={language.code}>{language.label}</span>
              </span>
            </MenuRadioItem>
          ))}
        </MenuRadioGroup>
      </MenuSubContent>
    </MenuSub>
  );
}
