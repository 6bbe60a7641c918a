// The entry of the "/auth/callback" page: the appearance before the first paint, the page and its toasts. It is a
// page of its own, so an email link does not start the whole workspace.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Toaster } from '../components/Toaster';
import { ThemeProvider } from '../shell/theme/ThemeProvider';
import { applyInitialTheme } from '../shell/theme/themeStore';
import { AuthCallbackPage } from './AuthCallbackPage';
import '../styles/theme.css';
import '../styles/app.css';
import '../styles/components.css';
import './callback.css';

applyInitialTheme();

const container = document.getElementById('root');
if (container === null) {
  throw new Error('The page has no #root element');
}
createRoot(container).render(
  <StrictMode>
    <ThemeProvider>
      <AuthCallbackPage />
      <Toaster />
    </ThemeProvider>
  </StrictMode>,
);
