// The help box: what the program is, and the version running (as the engine reports it, else the build's own).
import type { JSX } from 'react';
import { Dialog } from '../../components/Dialog';
import { CONFIG } from '../../config/configuration';
import { useT } from '../../i18n';
import { useHelpDialogs } from './helpDialogs';

export function HelpDialog(): JSX.Element {
  const t = useT();
  const { helpOpen, setHelpOpen } = useHelpDialogs();
  const version = document.documentElement.dataset.engineVersion ?? CONFIG.APP_VERSION;
  return (
    <Dialog open={helpOpen} onOpenChange={setHelpOpen} title={t('modals.help.title')} closeLabel={t('common.close')}>
      <div className="help-box" data-testid="help-box">
        <p className="help-box__text">{t('modals.help.description')}</p>
        <hr className="help-box__rule" />
        <p className="help-box__version" data-testid="help-version">
          {t('modals.help.version')}
          {version}
        </p>
      </div>
    </Dialog>
  );
}
