// The main content of the current view: the script view, or the view a feature registered for it.
import type { JSX } from 'react';
import { useT, type TextKey } from '../i18n';
import { useUIStore } from '../stores/UIStore';
import { ScriptView } from './ScriptView';
import { useShellSlots } from './shellSlots';

export function MainContent({ wide }: { wide: boolean }): JSX.Element {
  const t = useT();
  const view = useUIStore((state) => state.currentView);
  const views = useShellSlots((state) => state.slots.views);
  if (view === 'script') return <ScriptView wide={wide} />;
  const Registered = views[view];
  if (Registered !== undefined) {
    return (
      <div className="view" data-shell-region="content">
        <Registered />
      </div>
    );
  }
  return (
    <div className="view-placeholder" data-shell-region="content">
      <h1 className="view-placeholder__title">{t(`pageTitles.${view}` as TextKey)}</h1>
    </div>
  );
}
