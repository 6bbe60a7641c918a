// The connection indicator's clouds, drawn with the kit's icon frame.
import { Icon, type IconProps } from '../../components/icons';

const CLOUD = 'M7 18a4.5 4.5 0 0 1-.6-8.96A6 6 0 0 1 17.8 8.6 4.7 4.7 0 0 1 17.5 18z';

export const CloudCheckIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d={CLOUD} />
    <path d="M9.5 13.5l2 2 3.5-3.5" />
  </Icon>
);

export const CloudAlertIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d={CLOUD} />
    <path d="M12 10.5v3M12 15.8h.01" />
  </Icon>
);

export const CloudOffIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d={CLOUD} />
    <path d="M4 4l16 16" />
  </Icon>
);

export const CloudIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d={CLOUD} />
  </Icon>
);
