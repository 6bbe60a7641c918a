// Icons of the formatting bar and of the script bar's toggles, drawn like the shared line icons.
import { Icon, type IconProps } from '../../components/icons';

export const BoldIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M7 5h6a3.5 3.5 0 0 1 0 7H7zM7 12h7a3.5 3.5 0 0 1 0 7H7z" />
  </Icon>
);
export const ItalicIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M14 5h-4M14 19h-4M14 5l-4 14" />
  </Icon>
);
export const UnderlineIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M7 5v6a5 5 0 0 0 10 0V5M5 20h14" />
  </Icon>
);
export const HeadingIcon = (props: IconProps) => (
  <Icon {...props}>
    <rect x="3" y="6" width="18" height="12" rx="2" />
    <path d="M7 12h10" />
  </Icon>
);
export const SubheadingIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M4 8h16M4 13h10" />
  </Icon>
);
export const ActionIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M4 6h16M4 10h16M4 14h16M4 18h10" />
  </Icon>
);
export const CharacterIcon = (props: IconProps) => (
  <Icon {...props}>
    <circle cx="12" cy="8" r="3.5" />
    <path d="M5 20a7 7 0 0 1 14 0" />
  </Icon>
);
export const DialogueIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M4 5h16v11H9l-5 4z" />
  </Icon>
);
export const ParentheticalIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M9 4c-3 4-3 12 0 16M15 4c3 4 3 12 0 16" />
  </Icon>
);
export const TransitionIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M4 12h14M14 7l5 5-5 5" />
  </Icon>
);
export const OutlineIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M9 4L7 20M17 4l-2 16M4 9h16M3 15h16" />
  </Icon>
);
export const PageBreakIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M6 3v5h12V3M6 21v-5h12v5M3 12h3M10 12h4M18 12h3" />
  </Icon>
);
export const FontSmallerIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M4 18l4-10 4 10M5.5 14h5M15 12h6" />
  </Icon>
);
export const FontLargerIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M4 18l4-10 4 10M5.5 14h5M15 12h6M18 9v6" />
  </Icon>
);
export const CommentIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M5 4h14v12h-6l-4 4v-4H5z" />
    <path d="M9 9h6M9 12h4" />
  </Icon>
);
export const FocusIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M4 9V5h4M16 5h4v4M20 15v4h-4M8 19H4v-4" />
    <circle cx="12" cy="12" r="2.5" />
  </Icon>
);
export const WarningIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M12 4l9 16H3z" />
    <path d="M12 10v4M12 17h.01" />
  </Icon>
);
export const ResetIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M4 12a8 8 0 1 0 2.3-5.6L4 8.7" />
    <path d="M4 4v4.7h4.7" />
  </Icon>
);
