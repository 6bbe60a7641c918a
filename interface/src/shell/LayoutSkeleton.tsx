// Shown until the layout is known: the three columns in their default widths (never narrower than a usable
// sidebar), so the real layout replaces it without a jump on a first start.
import type { JSX } from 'react';
import { useT } from '../i18n';
import { SAVED_UI_DEFAULTS } from '../stores/uiPreferencesRecord';
import { SKELETON_MIN_PX } from './layoutLimits';

function Lines({ count }: { count: number }): JSX.Element {
  return (
    <>
      {Array.from({ length: count }, (_, index) => (
        <span key={index} className="skeleton__line" style={{ width: `${90 - ((index * 17) % 45)}%` }} />
      ))}
    </>
  );
}

export function LayoutSkeleton({ wide }: { wide: boolean }): JSX.Element {
  const t = useT();
  return (
    <div className="skeleton" aria-busy="true" data-testid="layout-skeleton">
      <span className="visually-hidden" role="status">
        {t('common.loading')}
      </span>
      {wide && (
        <div
          className="skeleton__column skeleton__column--sidebar"
          style={{ width: `max(${SAVED_UI_DEFAULTS.mainSidebarWidth}%, ${SKELETON_MIN_PX.main}px)` }}
        >
          <Lines count={7} />
        </div>
      )}
      {wide && (
        <div
          className="skeleton__column skeleton__column--secondary"
          style={{ width: `max(${SAVED_UI_DEFAULTS.sceneSidebarWidth}%, ${SKELETON_MIN_PX.scene}px)` }}
        >
          <Lines count={9} />
        </div>
      )}
      <div className="skeleton__column skeleton__column--content">
        <div className="skeleton__page">
          <Lines count={12} />
        </div>
      </div>
    </div>
  );
}
