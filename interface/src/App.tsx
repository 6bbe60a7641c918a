// The application's root: it only composes - the language and the appearance around everything, tooltips, the
// shell (which holds the workspace start-up and every view), and the toasts.
import type { JSX } from 'react';
import { TooltipProvider } from './components/Tooltip';
import { LocaleProvider } from './i18n';
import { AppShell } from './shell/AppShell';
import { ThemeProvider } from './shell/theme/ThemeProvider';
import { ThemedToaster } from './shell/theme/ThemedToaster';

export function App(): JSX.Element {
  return (
    <LocaleProvider>
      <ThemeProvider>
        <TooltipProvider>
          <AppShell />
          <ThemedToaster />
        </TooltipProvider>
      </ThemeProvider>
    </LocaleProvider>
  );
}
