// The kit's toaster in the writer's resolved appearance: the theme is the shell's, so the shell hands it down.
import type { JSX } from 'react';
import { Toaster } from '../../components/Toaster';
import { useThemeStore } from './themeStore';

export function ThemedToaster(): JSX.Element {
  const appearance = useThemeStore((state) => state.appearance);
  return <Toaster appearance={appearance} />;
}
