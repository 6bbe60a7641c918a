// The trash's icons, drawn with the kit's icon frame.
import { Icon, type IconProps } from '../../components/icons';

export { TrashIcon } from '../sidebar/sidebarIcons';

export const RestoreIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M3 12a9 9 0 1 0 3-6.7L3 8" />
    <path d="M3 3v5h5" />
  </Icon>
);
