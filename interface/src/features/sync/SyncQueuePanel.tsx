// The "Sync Queue" panel: the newest queue items (operation, table, age, record id, error, retries), the state in
// words, and "Sync now". Its items are read when it opens and again at each new status while it stays open.
import { useEffect, useState, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import type { SyncQueueItem } from '../../engine/api';
import { formatRelativeTime, useClientLocale, useT } from '../../i18n';
import { readRecentSyncItems, syncNow, useSyncStore } from '../../stores/SyncStore';
import { useSyncIndicator } from './useSyncIndicator';

function QueueItem({ item, now }: { item: SyncQueueItem; now: number }): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const error = item.error?.trim() ?? '';
  return (
    <li className="sync-item" data-testid="sync-queue-item" data-record-id={item.recordId}>
      <div className="sync-item__head">
        <span className={`sync-item__operation sync-item__operation--${item.operation}`}>
          {t(`mainSidebar.syncQueue.operations.${item.operation}`)}
        </span>
        <span className="sync-item__table">{item.table}</span>
        <time className="sync-item__age" dateTime={new Date(item.createdAt).toISOString()}>
          {formatRelativeTime(item.createdAt, locale, now)}
        </time>
      </div>
      <div className="sync-item__line">
        {t('mainSidebar.syncQueue.recordId')}
        <span className="sync-item__id">{item.recordId}</span>
      </div>
      {error !== '' && (
        <div className="sync-item__line sync-item__line--error">
          {t('mainSidebar.syncQueue.error')} {error}
        </div>
      )}
      {item.retryCount > 0 && (
        <div className="sync-item__line">
          {t('mainSidebar.syncQueue.retries')} {item.retryCount}
        </div>
      )}
    </li>
  );
}

export function SyncQueuePanel({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }): JSX.Element {
  const t = useT();
  const items = useSyncStore((store) => store.recentItems);
  const status = useSyncStore((store) => store.status);
  const { state, label } = useSyncIndicator();
  const [asking, setAsking] = useState(false);

  useEffect(() => {
    if (open) void readRecentSyncItems();
  }, [open]);
  useEffect(() => {
    if (open && status !== null) void readRecentSyncItems({ quiet: true });
    // Only a new status answer refreshes the list (opening reads it above), so `open` is left out on purpose.
  }, [status]);

  const askForRun = async () => {
    setAsking(true);
    await syncNow();
    setAsking(false);
  };
  const now = Date.now();
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t('mainSidebar.syncQueue.title')}
      closeLabel={t('common.close')}
      footer={
        <>
          <span className={`sync-queue__state sync-queue__state--${state}`} data-testid="sync-queue-state">
            {label}
          </span>
          <Button variant="primary" onClick={() => void askForRun()} disabled={asking || state === 'syncing'}>
            {t('mainSidebar.syncQueue.syncNow')}
          </Button>
        </>
      }
    >
      <div className="sync-queue" data-testid="sync-queue">
        {items === null ? (
          <p className="sync-queue__message" role="status">
            {t('mainSidebar.syncQueue.loading')}
          </p>
        ) : items.length === 0 ? (
          <p className="sync-queue__message">{t('mainSidebar.syncQueue.everythingSynced')}</p>
        ) : (
          <ul className="sync-queue__list">
            {items.map((item) => (
              <QueueItem key={item.id} item={item} now={now} />
            ))}
          </ul>
        )}
      </div>
    </Dialog>
  );
}
