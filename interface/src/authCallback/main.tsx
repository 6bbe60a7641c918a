// The entry of the "/auth/callback" page: the appearance before the first paint, the page and its toasts. It is a
// page of its own, so an email link does not start the whole workspace.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { ThemeProvider } from '../shell/theme/ThemeProvider';
import { ThemedToaster } from '../shell/theme/ThemedToaster';
import { applyInitialTheme } from '../shell/theme/themeStore';
import { AuthCallbackPage } from './AuthCallbackPage';
import { isDesktopShell } from '../engine/engineBridge';
import { borrowServeToken } from '../engine/serveToken';
import '../styles/theme.css';
import '../styles/app.css';
import '../styles/components.css';
import './callback.css';

// An email link opens this page in a new tab of the writer's browser; served by `varlune-cli serve`, that tab
// borrows the bridge token of the workspace tab still open there.
const TOKEN_WAIT_MS = 1500;

applyInitialTheme();

const container = document.getElementById('root');
if (container === null) {
  throw new Error('The page has no #root element');
}
const tokenReady = isDesktopShell() ? Promise.resolve(true) : borrowServeToken(window, TOKEN_WAIT_MS);
void tokenReady.then(() =>
  createRoot(container).render(
    <StrictMode>
      <ThemeProvider>
        <AuthCallbackPage />
        <ThemedToaster />
      </ThemeProvider>
    </StrictMode>,
  ),
);
