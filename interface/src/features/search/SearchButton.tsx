// The magnifier in the main sidebar's footer.
import type { JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { useT } from '../../i18n';
import { openSearchDialog } from './searchDialogStore';
import { SearchIcon } from './searchIcons';

export function SearchButton(): JSX.Element {
  const t = useT();
  return (
    <IconButton label={t('mainSidebar.footer.search')} hint="Ctrl+Shift+K" icon={<SearchIcon />} tooltipSide="top" data-testid="footer-search" onClick={openSearchDialog} />
  );
}
