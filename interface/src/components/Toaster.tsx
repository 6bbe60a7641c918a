// Where toasts appear: bottom right, in the appearance the caller resolved, styled from the theme's variables.
import type { JSX } from 'react';
import { Toaster as SonnerToaster } from 'sonner';

export function Toaster({ appearance }: { appearance: 'light' | 'dark' }): JSX.Element {
  return (
    <SonnerToaster
      theme={appearance}
      position="bottom-right"
      closeButton
      toastOptions={{ className: 'toast' }}
    />
  );
}
