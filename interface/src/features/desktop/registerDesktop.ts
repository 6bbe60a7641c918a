// The desktop window's side of the page: the notice after the window loaded the page again.
import { registerShellSlots } from '../../shell/shellSlots';
import { ReloadNotice } from './ReloadNotice';

export function register(): void {
  registerShellSlots({ dialogs: [ReloadNotice] });
}
