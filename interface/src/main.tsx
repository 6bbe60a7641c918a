import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { engine } from './engine/engineBridge';
import { startInterfaceLocale } from './i18n';
import { engineHandshake } from './engine/engineHandshake';
import { registerFeatures } from './shell/registerFeatures';
import { registerOfflineWorker } from './shell/offlineWorkerRegistration';
import { applyInitialTheme } from './shell/theme/themeStore';
import { useUIStore } from './stores/UIStore';
import './styles/theme.css';
import './styles/app.css';
import './styles/components.css';
import './styles/shell.css';
import './styles/script.css';

// The appearance is on <html> before anything is drawn, so the first paint is already light or dark.
applyInitialTheme();
// Every feature fills its shell slots before the first render.
registerFeatures();

const container = document.getElementById('root');
if (container === null) {
  throw new Error('The page has no #root element');
}
// The first render waits for the start language's table, so no text shows in English first.
void startInterfaceLocale().finally(() =>
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);

// A layout change still waiting for its delayed write is written when the page goes away.
window.addEventListener('pagehide', () => void useUIStore.getState().flushPreferences());

// The first exchange with the engine through the bridge; the page's root records its outcome.
void engineHandshake(engine(), document.documentElement);

// The offline worker keeps the interface's files for a start without the server (serve mode in a browser).
registerOfflineWorker();
