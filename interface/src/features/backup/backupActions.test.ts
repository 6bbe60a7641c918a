// The Backup tab's actions against a fake engine: what reaches the engine, what the writer is told, and that an
// oversized or misnamed file is refused before it is read.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { CONFIG } from '../../config/configuration';
import type { BackupApi } from './backupActions';

const shown = vi.hoisted(() => [] as { kind: string; title: string; description?: string; action?: string }[]);
vi.mock('sonner', () => {
  const record = (kind: string) => (title: string, options?: { description?: string; action?: { label: string } }) =>
    shown.push({ kind, title, description: options?.description, action: options?.action?.label });
  return { toast: { success: record('success'), error: record('error'), info: record('info'), warning: record('warning') } };
});

const { acceptBackupFile, exportBackup, importBackup } = await import('./backupActions');

const metadata = {
  totalProjects: 2,
  totalScripts: 3,
  totalScenes: 0,
  totalCharacters: 0,
  totalLocations: 0,
  totalProps: 0,
  totalNotes: 0,
  totalVersions: 0,
  totalScriptMetadata: 0,
};

function fakeApi(overrides: Partial<BackupApi> = {}): BackupApi {
  return {
    statistics: vi.fn(),
    status: vi.fn(),
    export: vi.fn(async ({ target }) =>
      target === 'content'
        ? { success: true, filename: 'b.varlune', content: 'FILE', metadata, compressionRatio: 0.3 }
        : { success: true, filename: 'b.varlune', path: '/home/w/Downloads/b.varlune', metadata, compressionRatio: 0.3 },
    ),
    import: vi.fn(async () => ({
      success: true,
      imported: { ...zero(), projects: 2, scripts: 3, userPreferences: 0 },
      skipped: zero(),
    })),
    ...overrides,
  } as unknown as BackupApi;
}

function zero() {
  return { projects: 0, scripts: 0, scenes: 0, characters: 0, locations: 0, props: 0, notes: 0, versions: 0 };
}

beforeEach(() => {
  shown.length = 0;
});

describe('export', () => {
  it('offers the file in a page and names the Downloads file in the desktop shell', async () => {
    const download = vi.fn();
    expect(await exportBackup(fakeApi(), false, download)).toBe(true);
    expect(download).toHaveBeenCalledWith('FILE', 'b.varlune');
    expect(shown).toEqual([{ kind: 'success', title: 'Backup exported successfully', description: 'Saved 2 projects, 3 scripts' }]);

    shown.length = 0;
    const desktopDownload = vi.fn();
    expect(await exportBackup(fakeApi(), true, desktopDownload)).toBe(true);
    expect(desktopDownload).not.toHaveBeenCalled();
    expect(shown[0]?.description).toBe('Saved 2 projects, 3 scripts to Downloads folder as b.varlune');
  });

  it('reports the engine\'s error, an unknown one, and an exception', async () => {
    for (const [answer, description] of [
      [{ success: false, error: 'Disk full' }, 'Disk full'],
      [{ success: false, error: '' }, 'Unknown error occurred'],
    ] as const) {
      shown.length = 0;
      expect(await exportBackup(fakeApi({ export: vi.fn(async () => answer) } as Partial<BackupApi>), true)).toBe(false);
      expect(shown).toEqual([{ kind: 'error', title: 'Backup export failed', description }]);
    }
    shown.length = 0;
    const throwing = fakeApi({ export: vi.fn(async () => Promise.reject(new Error('gone'))) } as Partial<BackupApi>);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await exportBackup(throwing, true)).toBe(false);
    expect(shown[0]?.description).toBe('An unexpected error occurred');
  });
});

describe('import', () => {
  it('refuses a file by its name, and an oversized file before reading it', async () => {
    expect(acceptBackupFile(new File(['{}'], 'notes.json'))).toBe(false);
    expect(shown).toEqual([{ kind: 'error', title: 'Invalid file type', description: 'Please select a .varlune backup file' }]);
    expect(acceptBackupFile(new File(['x'], 'Backup.VARLUNE'))).toBe(true);

    shown.length = 0;
    const api = fakeApi();
    const huge = { name: 'big.varlune', size: CONFIG.BACKUP_MAX_FILE_BYTES + 1, text: vi.fn() } as unknown as File;
    expect(await importBackup(api, huge, 'merge', 'user-1')).toBe(false);
    expect(huge.text).not.toHaveBeenCalled();
    expect(api.import).not.toHaveBeenCalled();
    expect(shown[0]?.title).toBe('Import failed');
  });

  it('hands the file to the engine and offers a reload', async () => {
    const api = fakeApi();
    const reload = vi.fn();
    expect(await importBackup(api, new File(['TEXT'], 'b.varlune'), 'replace', 'user-1', reload)).toBe(true);
    expect(api.import).toHaveBeenCalledWith({ content: 'TEXT', fileName: 'b.varlune', mode: 'replace', userId: 'user-1' });
    expect(shown).toEqual([
      { kind: 'success', title: 'Backup imported successfully', description: 'Imported 2 projects, 3 scripts' },
      { kind: 'info', title: 'Reload recommended', description: 'Reload the page to see all imported data in the sidebar', action: 'Reload' },
    ]);
  });
});

describe('start-up reminder', () => {
  it.each([
    { status: { reminderDue: true, lastBackupAt: Date.now() - 3 * 86_400_000 }, warned: true },
    { status: { reminderDue: true, lastBackupAt: null }, warned: false },
    { status: { reminderDue: false, lastBackupAt: Date.now() - 86_400_000 }, warned: false },
  ])('warns: $warned', async ({ status, warned }) => {
    const { remindIfDue } = await import('./BackupReminder');
    const api = fakeApi({ status: vi.fn(async () => status) } as Partial<BackupApi>);
    expect(await remindIfDue(api, 'en')).toBe(warned);
    expect(shown).toEqual(
      warned
        ? [{ kind: 'warning', title: 'Backup reminder', description: 'Your last backup was 3 days ago. We recommend backing up regularly.' }]
        : [],
    );
  });
});
