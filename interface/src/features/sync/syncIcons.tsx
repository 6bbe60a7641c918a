// The sync indicator's clouds that the connection indicator did not need: syncing (two arrows) and pending (an
// upload arrow). The others (check, alert, crossed out) are the account feature's.
import { Icon, type IconProps } from '../../components/icons';

const CLOUD = 'M7 18a4.5 4.5 0 0 1-.6-8.96A6 6 0 0 1 17.8 8.6 4.7 4.7 0 0 1 17.5 18z';

export const CloudSyncIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d={CLOUD} />
    <path d="M9.2 13.2a2.9 2.9 0 0 1 5-1.6M14.2 10.4v1.4h-1.4M14.8 14.3a2.9 2.9 0 0 1-5 1.1M9.8 16.4v-1.2h1.3" />
  </Icon>
);

export const CloudUploadIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d={CLOUD} />
    <path d="M12 16v-5M9.8 13l2.2-2.2 2.2 2.2" />
  </Icon>
);
