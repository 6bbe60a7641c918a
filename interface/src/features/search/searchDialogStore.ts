// Whether the search dialog is open; its button in the sidebar footer and its shortcut open it.
import { create } from 'zustand';

interface SearchDialogState {
  open: boolean;
  setOpen: (open: boolean) => void;
}

export const useSearchDialog = create<SearchDialogState>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
}));

/** The shortcut action `openSearchDialog` (Ctrl+Shift+K by default). */
export function openSearchDialog(): void {
  useSearchDialog.getState().setOpen(true);
}
