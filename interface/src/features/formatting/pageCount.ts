// The open script's page count as the editor last counted it (0 when no script paragraph), for the script bar.
import { create } from 'zustand';

export const usePageCount = create<{ pages: number }>()(() => ({ pages: 0 }));
