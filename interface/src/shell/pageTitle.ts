// The page title: "Varlune"; "{script} / Varlune" on the script view with an active script; "{view} / Varlune" on
// the other views, with the view's name in the language in use.
import { useEffect } from 'react';
import { useT, type TextKey } from '../i18n';
import type { View } from '../stores/UIStore';
import { APP_NAME } from './appName';

export function pageTitle(view: View, activeScriptTitle: string | null, viewName: (view: View) => string): string {
  if (view === 'script') return activeScriptTitle === null ? APP_NAME : `${activeScriptTitle} / ${APP_NAME}`;
  return `${viewName(view)} / ${APP_NAME}`;
}

export function usePageTitle(view: View, activeScriptTitle: string | null): void {
  const t = useT();
  useEffect(() => {
    document.title = pageTitle(view, activeScriptTitle, (name) => t(`pageTitles.${name}` as TextKey));
  }, [view, activeScriptTitle, t]);
}
