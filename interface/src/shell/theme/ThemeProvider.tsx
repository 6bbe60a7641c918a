// Keeps the appearance in step with the stored choice and the system preference for the life of the interface.
import { useEffect, type JSX, type ReactNode } from 'react';
import { bridgeKeyValueStore, type KeyValueStore } from '../../stores/keyValueStore';
import { startTheme } from './themeStore';

const defaultStorage = bridgeKeyValueStore();

export function ThemeProvider({ children, storage = defaultStorage }: { children: ReactNode; storage?: KeyValueStore }): JSX.Element {
  useEffect(() => startTheme(storage), [storage]);
  return <>{children}</>;
}

export { defaultStorage as themeStorage };
