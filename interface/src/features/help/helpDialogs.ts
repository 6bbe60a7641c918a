// Which of the footer's boxes is open: the feedback form or the help box.
import { create } from 'zustand';

interface HelpDialogsState {
  feedbackOpen: boolean;
  helpOpen: boolean;
  setFeedbackOpen(open: boolean): void;
  setHelpOpen(open: boolean): void;
}

export const useHelpDialogs = create<HelpDialogsState>()((set) => ({
  feedbackOpen: false,
  helpOpen: false,
  setFeedbackOpen: (feedbackOpen) => set({ feedbackOpen }),
  setHelpOpen: (helpOpen) => set({ helpOpen }),
}));
