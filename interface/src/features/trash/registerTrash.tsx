// The trash in the shell: its list beside the content (the whole screen in the narrow layout) and its preview.
import type { JSX } from 'react';
import { registerShellSlots } from '../../shell/shellSlots';
import { TrashList } from './TrashList';
import { TrashPreview } from './TrashPreview';

function TrashView(): JSX.Element {
  return <TrashPreview />;
}

export function register(): void {
  registerShellSlots({ TrashList, views: { trash: TrashView } });
}
