// Toasts take localisation keys, never texts: the writer reads them in the language in use. Messages with variable
// parts are put together by the caller from fixed pieces (`toast.success(['ai.generated', 3, 'ai.scenes'])`).
import { toast as sonner } from 'sonner';
import { t, type TextKey } from '../i18n';

type ToastsKey = TextKey extends infer K ? (K extends `toasts.${infer Rest}` ? Rest : never) : never;

/** A key of the toasts table, or pieces: keys of the toasts table and values put between them. */
export type ToastMessage = ToastsKey | readonly (ToastsKey | number | { value: string })[];

export interface ToastOptions {
  /** A second line: a key of the toasts table or a value. */
  description?: ToastsKey | { value: string };
  action?: { label: ToastsKey; onClick: () => void };
  /** How long it stays, in ms (sonner's default when left out). */
  duration?: number;
}

function piece(part: ToastsKey | number | { value: string }): string {
  if (typeof part === 'number') return String(part);
  if (typeof part === 'object') return part.value;
  return t(`toasts.${part}` as TextKey);
}

export function toastText(message: ToastMessage): string {
  return typeof message === 'string' ? piece(message as ToastsKey) : message.map(piece).join('');
}

function options(extra: ToastOptions | undefined) {
  if (extra === undefined) return undefined;
  return {
    description: extra.description === undefined ? undefined : piece(extra.description),
    action: extra.action === undefined ? undefined : { label: piece(extra.action.label), onClick: extra.action.onClick },
    duration: extra.duration,
  };
}

export const toast = {
  success: (message: ToastMessage, extra?: ToastOptions) => sonner.success(toastText(message), options(extra)),
  error: (message: ToastMessage, extra?: ToastOptions) => sonner.error(toastText(message), options(extra)),
  info: (message: ToastMessage, extra?: ToastOptions) => sonner.info(toastText(message), options(extra)),
  warning: (message: ToastMessage, extra?: ToastOptions) => sonner.warning(toastText(message), options(extra)),
};
