// The assistant's mark: a four-pointed sparkle with a small companion, drawn like the kit's other line icons.
import { Icon, type IconProps } from '../../components/icons';

export const SparkleIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M10 3.5l1.6 4.9 4.9 1.6-4.9 1.6L10 16.5l-1.6-4.9L3.5 10l4.9-1.6z" />
    <path d="M18 14.5l.7 1.8 1.8.7-1.8.7-.7 1.8-.7-1.8-1.8-.7 1.8-.7z" />
  </Icon>
);
