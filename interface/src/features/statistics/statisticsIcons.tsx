// The statistics button's icon: three bars.
import { Icon, type IconProps } from '../../components/icons';

export const StatisticsIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M5 20V11" />
    <path d="M12 20V4" />
    <path d="M19 20v-6" />
  </Icon>
);
