// After the page's process died, the desktop window loads the page again (the engine kept every saved word) with a
// flag set before any of the page's scripts; the page tells the writer once, when the shell is up.
import { useEffect } from 'react';
import { toast } from '../../components/toast';
import { CONFIG } from '../../config/configuration';

const NOTICE_DURATION_MS = 10_000;

export function ReloadNotice(): null {
  useEffect(() => {
    if ((window as unknown as Record<string, unknown>)[CONFIG.PAGE_RELOADED_FLAG] !== true) return undefined;
    // After the toaster of the same first render has started listening.
    const timer = setTimeout(() => {
      toast.info('statePersistence.pageReloaded', { duration: NOTICE_DURATION_MS });
      console.info('[Desktop] The page was loaded again after its process ended; the writer was told');
    }, 0);
    return () => clearTimeout(timer);
  }, []);
  return null;
}
