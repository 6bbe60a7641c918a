// "More options" on the script bar: import a Fountain or Final Draft file into the open script (after the writer
// confirms the overwrite) and export it as PDF, Fountain or Final Draft. Shown while a script is open in a known
// project.
import { useRef, useState, type ChangeEvent, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { MoreIcon } from '../../components/icons';
import { IconButton } from '../../components/IconButton';
import { Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger } from '../../components/Menu';
import { toast } from '../../components/toast';
import { isDesktopShell } from '../../engine/engineBridge';
import type { ExportFormat } from '../../engine/api';
import { useT } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { useScriptStore } from '../../stores/ScriptStore';
import { workspaceApi } from '../../stores/workspaceEngine';
import { exportScript } from './exportActions';
import { importIntoScript } from './importActions';
import { ExportIcon, ImportIcon } from './interchangeIcons';
import { hasImportExtension, IMPORT_ACCEPT, type ImportKind } from './scriptFiles';

interface PendingImport {
  kind: ImportKind;
  file: File;
}

const EXPORTS: readonly { format: ExportFormat; label: 'exportPDF' | 'exportFountain' | 'exportFDX' }[] = [
  { format: 'pdf', label: 'exportPDF' },
  { format: 'fountain', label: 'exportFountain' },
  { format: 'fdx', label: 'exportFDX' },
];

async function runExport(format: ExportFormat, successText: string, errorText: string): Promise<void> {
  try {
    const outcome = await exportScript(format, { api: workspaceApi(), desktop: isDesktopShell() });
    if (outcome.kind === 'failed') toast.error([{ value: outcome.error }]);
    else if (outcome.kind === 'saved') toast.success([{ value: successText }], { description: { value: outcome.path } });
    else if (outcome.kind === 'downloaded' && format === 'fdx') toast.success([{ value: successText }]);
  } catch (error) {
    console.error('Export error:', error);
    toast.error([{ value: errorText }]);
  }
}

export function MoreOptionsMenu(): JSX.Element | null {
  const t = useT();
  const scriptId = useScriptStore((state) => state.activeScriptId);
  const projectKnown = useProjectsStore((state) => scriptId !== null && state.findScript(scriptId) !== null);
  const chooser = useRef<HTMLInputElement>(null);
  const [chosenKind, setChosenKind] = useState<ImportKind>('fountain');
  const [pending, setPending] = useState<PendingImport | null>(null);
  const [importing, setImporting] = useState(false);
  if (scriptId === null || !projectKnown) return null;

  const choose = (kind: ImportKind) => {
    setChosenKind(kind);
    chooser.current?.click();
  };
  const onChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = ''; // the same file can be chosen again
    if (file === undefined) return;
    if (!hasImportExtension(chosenKind, file.name)) {
      const key = chosenKind === 'fountain' ? 'scriptToolbar.import.invalidFileType' : 'scriptToolbar.import.invalidFileTypeFDX';
      toast.error([{ value: t(key) }]);
      return;
    }
    setPending({ kind: chosenKind, file });
  };
  const confirm = async () => {
    const target = useScriptStore.getState().activeScriptId;
    if (pending === null || target === null) return;
    setImporting(true);
    try {
      const outcome = await importIntoScript(workspaceApi(), pending.kind, pending.file, target);
      if (outcome.success) toast.success([{ value: t('scriptToolbar.import.success') }]);
      else toast.error([{ value: outcome.error }]);
    } catch (error) {
      console.error('Import error:', error);
      toast.error([{ value: t('scriptToolbar.import.error') }]);
    } finally {
      setImporting(false);
      setPending(null);
    }
  };
  const onExport = (format: ExportFormat) => {
    void runExport(format, t('scriptToolbar.export.success'), t('scriptToolbar.export.error'));
  };

  return (
    <>
      <Menu>
        <MenuTrigger asChild>
          <IconButton label={t('scriptToolbar.moreOptions.tooltip')} icon={<MoreIcon />} data-testid="more-options" />
        </MenuTrigger>
        <MenuContent>
          <MenuItem onSelect={() => choose('fountain')} data-testid="import-fountain">
            <ImportIcon size={14} />
            {t('scriptToolbar.moreOptions.importFountain')}
          </MenuItem>
          <MenuItem onSelect={() => choose('fdx')} data-testid="import-fdx">
            <ImportIcon size={14} />
            {t('scriptToolbar.moreOptions.importFDX')}
          </MenuItem>
          <MenuSeparator />
          {EXPORTS.map(({ format, label }) => (
            <MenuItem key={format} onSelect={() => onExport(format)} data-testid={`export-${format}`}>
              <ExportIcon size={14} />
              {t(`scriptToolbar.moreOptions.${label}`)}
            </MenuItem>
          ))}
        </MenuContent>
      </Menu>
      <input
        ref={chooser}
        type="file"
        accept={IMPORT_ACCEPT}
        className="visually-hidden"
        tabIndex={-1}
        aria-hidden="true"
        onChange={onChosen}
        data-testid="import-file-input"
      />
      <Dialog
        open={pending !== null}
        onOpenChange={(open) => {
          if (!open && !importing) setPending(null);
        }}
        title={t('scriptToolbar.import.title')}
        description={t('scriptToolbar.import.description')}
        closeLabel={t('common.close')}
        footer={
          <>
            <Button onClick={() => setPending(null)} disabled={importing}>
              {t('common.cancel')}
            </Button>
            <Button variant="primary" onClick={() => void confirm()} disabled={importing} data-testid="import-confirm">
              {importing ? t('scriptToolbar.import.importingButton') : t('scriptToolbar.import.importButton')}
            </Button>
          </>
        }
      />
    </>
  );
}
