// One version on the timeline: its title, "Auto" for automatic versions, when it was made (relative, in the language
// in use), its scene, character and word counts, and a menu with restore, rename and delete.
import { useEffect, useState, type JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { MoreIcon } from '../../components/icons';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '../../components/Menu';
import { Tooltip } from '../../components/Tooltip';
import type { VersionSummary } from '../../engine/api';
import { formatRelativeTime, useClientLocale, useT, type TextKey } from '../../i18n';
import { dateLocaleOf } from '../../i18n/languages';

/** How often the relative times move on while the panel is open. */
const RELATIVE_TIME_REFRESH_MS = 30_000;

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), RELATIVE_TIME_REFRESH_MS);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

function CountBadge({ count, unit }: { count: number; unit: TextKey }): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const shown = new Intl.NumberFormat(dateLocaleOf(locale)).format(count);
  return (
    <Tooltip content={`${count} ${t(unit)}`}>
      <span className="history__badge" tabIndex={0} aria-label={`${count} ${t(unit)}`}>
        {shown}
      </span>
    </Tooltip>
  );
}

export interface VersionRowProps {
  version: VersionSummary;
  newest: boolean;
  onRestore(): void;
  onRename(): void;
  onDelete(): void;
}

export function VersionRow({ version, newest, onRestore, onRename, onDelete }: VersionRowProps): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const now = useNow();
  const made = new Date(version.createdAt);
  return (
    <li className={`history__item${newest ? ' history__item--newest' : ''}`} data-testid="version-row">
      <span className="history__dot" aria-hidden="true" />
      <div className="history__body">
        <div className="history__line">
          <span className="history__name" data-testid="version-title">
            {version.title}
          </span>
          {version.isAutoSave && <span className="history__auto">{t('historyPanel.autoSaveBadge')}</span>}
        </div>
        <time className="history__time" dateTime={made.toISOString()} title={made.toLocaleString(dateLocaleOf(locale))}>
          {formatRelativeTime(version.createdAt, locale, Math.max(now, version.createdAt))}
        </time>
        <div className="history__counts">
          <CountBadge count={version.sceneCount ?? 0} unit="historyPanel.counts.scene" />
          <CountBadge count={version.characterCount ?? 0} unit="historyPanel.counts.character" />
          <CountBadge count={version.wordCount ?? 0} unit="historyPanel.counts.word" />
        </div>
      </div>
      <Menu>
        <MenuTrigger asChild>
          <IconButton className="history__menu" label={t('historyPanel.actions.menu')} icon={<MoreIcon />} />
        </MenuTrigger>
        <MenuContent>
          <MenuItem onSelect={onRestore}>{t('historyPanel.actions.restore')}</MenuItem>
          <MenuItem onSelect={onRename}>{t('historyPanel.actions.rename')}</MenuItem>
          <MenuItem onSelect={onDelete}>{t('historyPanel.actions.delete')}</MenuItem>
        </MenuContent>
      </Menu>
    </li>
  );
}
