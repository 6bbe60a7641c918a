// The small line icons beside the title page's field labels and on its toggle bar, drawn by the kit's icon; strokes in the current text
// colour, so they follow the theme.
import type { JSX, ReactNode } from 'react';
import { Icon } from '../../components/icons';
import type { TitlePageField } from '../../document/titlePage';

const PATHS: Record<TitlePageField | 'page', ReactNode> = {
  page: (
    <>
      <path d="M6 3h9l4 4v14H6z" />
      <path d="M15 3v4h4M9 12h7M9 16h5" />
    </>
  ),
  title: <path d="M5 6V4h14v2M12 4v16M9 20h6" />,
  author: (
    <>
      <circle cx="12" cy="8" r="4" />
      <path d="M4 21c1-4 4-6 8-6s7 2 8 6" />
    </>
  ),
  writtenBy: <path d="M4 20l4-1 11-11-3-3L5 16zM14 6l3 3" />,
  basedOn: <path d="M4 5h6a2 2 0 0 1 2 2v13a2 2 0 0 0-2-2H4zM20 5h-6a2 2 0 0 0-2 2v13a2 2 0 0 1 2-2h6z" />,
  draftDate: (
    <>
      <rect x="4" y="5" width="16" height="15" rx="2" />
      <path d="M4 10h16M9 3v4M15 3v4" />
    </>
  ),
  copyright: (
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M15 9.5a3.5 3.5 0 1 0 0 5" />
    </>
  ),
  contactInfo: (
    <>
      <rect x="3" y="5" width="18" height="14" rx="2" />
      <path d="M3 7l9 6 9-6" />
    </>
  ),
};

export function TitlePageIcon({ of }: { of: TitlePageField | 'page' }): JSX.Element {
  return <Icon size={14}>{PATHS[of]}</Icon>;
}
