// The trash is read when its view opens and again whenever the current user changes while it is open.
import { useEffect } from 'react';
import { useTrashStore } from '../../stores/TrashStore';
import { useUserStore } from '../../stores/UserStore';

export function useTrashFollowsUser(): void {
  const userId = useUserStore((state) => state.currentUser?.id ?? null);
  useEffect(() => {
    if (userId !== null) void useTrashStore.getState().loadTrash(userId);
  }, [userId]);
}
