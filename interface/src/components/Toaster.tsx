// Where toasts appear: bottom right, in the resolved appearance, styled from the theme's variables.
import type { JSX } from 'react';
import { Toaster as SonnerToaster } from 'sonner';
import { useThemeStore } from '../shell/theme/themeStore';

export function Toaster(): JSX.Element {
  const appearance = useThemeStore((state) => state.appearance);
  return (
    <SonnerToaster
      theme={appearance}
      position="bottom-right"
      closeButton
      toastOptions={{ className: 'toast' }}
    />
  );
}
