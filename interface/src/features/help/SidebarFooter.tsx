// The main sidebar's footer: the buttons other features register (search, ...), then the help box and the feedback
// form.
import type { JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { useT } from '../../i18n';
import { useShellSlots } from '../../shell/shellSlots';
import { useHelpDialogs } from './helpDialogs';
import { FeedbackIcon, HelpIcon } from './helpIcons';

export function SidebarFooter(): JSX.Element {
  const t = useT();
  const { setFeedbackOpen, setHelpOpen } = useHelpDialogs();
  const registeredButtons = useShellSlots((state) => state.slots.mainSidebarFooterButtons);
  return (
    <div className="sidebar-footer-actions">
      {registeredButtons.map((FooterButton, index) => (
        <FooterButton key={index} />
      ))}
      <IconButton label={t('mainSidebar.footer.help')} icon={<HelpIcon />} tooltipSide="top" data-testid="footer-help" onClick={() => setHelpOpen(true)} />
      <IconButton
        label={t('mainSidebar.footer.feedback')}
        icon={<FeedbackIcon />}
        tooltipSide="top"
        data-testid="footer-feedback"
        onClick={() => setFeedbackOpen(true)}
      />
    </div>
  );
}
