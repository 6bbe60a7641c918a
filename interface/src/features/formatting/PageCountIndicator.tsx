// The open script's length in screen pages, at the start of the script bar.
import type { JSX } from 'react';
import { useT } from '../../i18n';
import { usePageCount } from './pageCount';

export function PageCountIndicator(): JSX.Element | null {
  const t = useT();
  const pages = usePageCount((state) => state.pages);
  if (pages === 0) return null;
  return (
    <span className="page-count" data-testid="page-count" title={t('scriptToolbar.pageCount.description')}>
      <span className="page-count__label">{t('scriptToolbar.pageCount.label')}</span>
      <span className="page-count__value">{pages}</span>
    </span>
  );
}
