// The main sidebar's footer with the help box and the feedback form.
import { registerShellSlots } from '../../shell/shellSlots';
import { FeedbackDialog } from './FeedbackDialog';
import { HelpDialog } from './HelpDialog';
import { SidebarFooter } from './SidebarFooter';

export function register(): void {
  registerShellSlots({ MainSidebarFooter: SidebarFooter, dialogs: [FeedbackDialog, HelpDialog] });
}
