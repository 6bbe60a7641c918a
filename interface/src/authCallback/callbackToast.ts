// Toasts of the callback page: its texts are fixed English (callbackTexts.ts), so they are shown as they are.
import { toast as sonner } from 'sonner';

export const toast = {
  success: (text: string) => sonner.success(text),
  error: (text: string) => sonner.error(text),
  info: (text: string) => sonner.info(text),
};
