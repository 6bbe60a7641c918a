// The indicator's state and label for the writer now, in the language in use (the indicator, its panel and the
// user menu's line share it).
import { useT } from '../../i18n';
import { useSyncStore } from '../../stores/SyncStore';
import { useUserStore } from '../../stores/UserStore';
import { syncIndicatorLabel, syncIndicatorState, type SyncIndicatorState } from './syncIndicatorRules';

export function useSyncIndicator(): { state: SyncIndicatorState; label: string } {
  const t = useT();
  const signedIn = useUserStore((store) => store.isAuthenticated);
  const status = useSyncStore((store) => store.status);
  const systemOffline = useSyncStore((store) => store.systemOffline);
  const systemOnline = useSyncStore((store) => store.systemOnline);
  const state = syncIndicatorState({ signedIn, status, systemOffline, systemOnline });
  const label = syncIndicatorLabel(state, status)
    .map((piece) => ('key' in piece ? t(piece.key) : piece.value))
    .join('');
  return { state, label };
}
