// The script view when no script is open: a quiet card that offers the one next step.
import type { JSX } from 'react';
import { Button } from '../components/Button';
import { PlusIcon, VarluneMark } from '../components/icons';
import { useUIStore } from '../stores/UIStore';
import { WELCOME_TEXTS } from './fixedTexts';
import { useShellSlots } from './shellSlots';

export function WelcomeCard(): JSX.Element {
  const useCurrentUserName = useShellSlots((state) => state.slots.useCurrentUserName);
  const name = useCurrentUserName();
  const openNewScriptDialog = useUIStore((state) => state.openNewScriptDialog);
  return (
    <div className="welcome" data-shell-region="content">
      <section className="welcome__card" aria-labelledby="welcome-title">
        <VarluneMark size={56} className="welcome__mark" />
        <h1 id="welcome-title" className="welcome__title">
          {WELCOME_TEXTS.greeting}
          {name ?? WELCOME_TEXTS.guest}
          {WELCOME_TEXTS.greetingEnd}
        </h1>
        <p className="welcome__prompt">{WELCOME_TEXTS.prompt}</p>
        <Button variant="primary" onClick={() => openNewScriptDialog(null)}>
          <PlusIcon size={14} />
          {WELCOME_TEXTS.newScript}
        </Button>
      </section>
    </div>
  );
}
