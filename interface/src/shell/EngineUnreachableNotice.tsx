// When the engine does not answer the page's first exchange (serve was stopped and the page came from the offline
// cache, or the engine failed to start), the window says so over everything instead of waiting on a blank layout.
import { useSyncExternalStore, type JSX } from 'react';
import { useT } from '../i18n';
import './theme/appearance.css';

function subscribe(changed: () => void): () => void {
  const observer = new MutationObserver(changed);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-engine'] });
  return () => observer.disconnect();
}

const engineState = () => document.documentElement.dataset.engine ?? '';

export function EngineUnreachableNotice(): JSX.Element | null {
  const t = useT();
  const state = useSyncExternalStore(subscribe, engineState);
  if (state !== 'unreachable') return null;
  return (
    <div className="engine-unreachable" role="alert" data-testid="engine-unreachable">
      <div className="engine-unreachable__card">
        <h1 className="engine-unreachable__title">{t('workspace.engineUnreachable.title')}</h1>
        <p className="engine-unreachable__text">{t('workspace.engineUnreachable.description')}</p>
      </div>
    </div>
  );
}
