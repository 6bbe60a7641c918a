// The Editor tab: the font size and the editor's display switches. Every control sets a UIStore field through its
// setter, which stores the preferences, so a change takes effect at once everywhere and is there at the next start.
import { useId, type JSX } from 'react';
import { Button } from '../../components/Button';
import { CONFIG } from '../../config/configuration';
import { useT, type TextKey } from '../../i18n';
import { useAIStore } from '../../stores/AIStore';
import { useUIStore, type UIState } from '../../stores/UIStore';
import { CompletionOptionCard } from '../formatting/CompletionOptionCard';
import { setAssistantSwitch } from '../ai/assistantSwitch';
import { SettingSwitch, SettingsCard, SettingsHeading } from './settingsParts';

type SwitchField =
  | 'paginationEnabled'
  | 'outlineVisible'
  | 'focusModeEnabled'
  | 'commentingModeEnabled'
  | 'scrollSyncEnabled'
  | 'showSceneNotes'
  | 'showOutlinesInSidebar'
  | 'lockScriptToolbar';

type Setter =
  | 'setPaginationEnabled'
  | 'setOutlineVisible'
  | 'setFocusModeEnabled'
  | 'setCommentingModeEnabled'
  | 'setScrollSyncEnabled'
  | 'setShowSceneNotes'
  | 'setShowOutlinesInSidebar'
  | 'setLockScriptToolbar';

interface SwitchSpec {
  field: SwitchField;
  setter: Setter;
  /** The key under settings.editor of the label; the description is the same key + "Description". */
  text: string;
}

interface CardSpec {
  text: string;
  switches: SwitchSpec[];
}

const CARDS: CardSpec[] = [
  {
    text: 'displayOptionsCard',
    switches: [
      { field: 'paginationEnabled', setter: 'setPaginationEnabled', text: 'showPageBreaks' },
      { field: 'outlineVisible', setter: 'setOutlineVisible', text: 'showOutlines' },
    ],
  },
  {
    text: 'editorModesCard',
    switches: [
      { field: 'focusModeEnabled', setter: 'setFocusModeEnabled', text: 'focusMode' },
      { field: 'commentingModeEnabled', setter: 'setCommentingModeEnabled', text: 'commentingMode' },
    ],
  },
  {
    text: 'sceneSidebarCard',
    switches: [
      { field: 'scrollSyncEnabled', setter: 'setScrollSyncEnabled', text: 'scrollSync' },
      { field: 'showSceneNotes', setter: 'setShowSceneNotes', text: 'showSceneNotes' },
      { field: 'showOutlinesInSidebar', setter: 'setShowOutlinesInSidebar', text: 'showOutlinesInSidebar' },
    ],
  },
  {
    text: 'toolbarCard',
    switches: [{ field: 'lockScriptToolbar', setter: 'setLockScriptToolbar', text: 'lockScriptToolbar' }],
  },
];

/** The values "Reset to Defaults" sets, one setter after another (each one stores the preferences). */
export function resetEditorSettings(state: UIState = useUIStore.getState()): void {
  state.setEditorFontSize(CONFIG.DEFAULT_FONT_SIZE);
  state.setPaginationEnabled(false);
  state.setOutlineVisible(true);
  state.setFocusModeEnabled(false);
  state.setCommentingModeEnabled(false);
  state.setScrollSyncEnabled(true);
  state.setShowSceneNotes(true);
  state.setShowOutlinesInSidebar(true);
  state.setLockScriptToolbar(true);
  void setAssistantSwitch(true);
}

const FONT_SIZES = Array.from(
  { length: CONFIG.MAX_FONT_SIZE - CONFIG.MIN_FONT_SIZE + 1 },
  (_, index) => CONFIG.MIN_FONT_SIZE + index,
);

/** A size as the list shows it ("16px"): the unit is written the same in every language. */
const pixels = (size: number) => `${size}px`;

const PREVIEW_LINES = ['heading', 'action', 'character', 'parenthetical', 'dialogue'] as const;

function FontSizeCard(): JSX.Element {
  const t = useT();
  const size = useUIStore((state) => state.editorFontSize);
  const sliderId = useId();
  const setSize = (value: number) => useUIStore.getState().setEditorFontSize(value);
  return (
    <SettingsCard title={t('settings.editor.fontSizeCardTitle')} description={t('settings.editor.fontSizeCardDescription')}>
      <div className="font-size">
        <label className="visually-hidden" htmlFor={sliderId}>
          {t('settings.editor.fontSize')}
        </label>
        <input
          id={sliderId}
          type="range"
          className="font-size__slider"
          min={CONFIG.MIN_FONT_SIZE}
          max={CONFIG.MAX_FONT_SIZE}
          step={1}
          value={size}
          data-testid="font-size-slider"
          onChange={(event) => setSize(Number(event.target.value))}
        />
        <select
          className="form__input font-size__list"
          aria-label={t('settings.editor.fontSize')}
          value={String(size)}
          data-testid="font-size-list"
          onChange={(event) => setSize(Number(event.target.value))}
        >
          {/* A stored size outside the range is shown as stored (the record accepts more than the slider). */}
          {!FONT_SIZES.includes(size) && <option value={String(size)}>{pixels(size)}</option>}
          {FONT_SIZES.map((value) => (
            <option key={value} value={String(value)}>
              {pixels(value)}
            </option>
          ))}
        </select>
      </div>
      <div className="font-size__preview" style={{ fontSize: `${size}px` }} data-testid="font-size-preview">
        {PREVIEW_LINES.map((line) => (
          <p key={line} className={`font-size__preview-line font-size__preview-line--${line}`}>
            {t(`settings.editor.preview.${line}` as TextKey)}
          </p>
        ))}
      </div>
    </SettingsCard>
  );
}

function AssistantCard(): JSX.Element {
  const t = useT();
  const enabled = useAIStore((state) => state.assistantEnabled);
  return (
    <SettingsCard title={t('settings.editor.aiCardTitle')} description={t('settings.editor.aiCardDescription')}>
      <SettingSwitch
        label={t('settings.editor.aiAssistant')}
        description={t('settings.editor.aiAssistantDescription')}
        checked={enabled}
        testId="switch-aiAssistant"
        onChange={(on) => void setAssistantSwitch(on)}
      />
    </SettingsCard>
  );
}

export function EditorSettingsTab(): JSX.Element {
  const t = useT();
  const state = useUIStore();
  const text = (key: string) => t(`settings.editor.${key}` as TextKey);
  return (
    <div className="settings-tab" data-testid="editor-settings">
      <SettingsHeading title={text('settingsTitle')} description={text('settingsDescription')} />
      <FontSizeCard />
      {CARDS.map((card) => (
        <SettingsCard key={card.text} title={text(`${card.text}Title`)} description={text(`${card.text}Description`)}>
          {card.switches.map((item) => (
            <SettingSwitch
              key={item.field}
              label={text(item.text)}
              description={text(`${item.text}Description`)}
              checked={state[item.field]}
              testId={`switch-${item.field}`}
              onChange={(on) => useUIStore.getState()[item.setter](on)}
            />
          ))}
        </SettingsCard>
      ))}
      <CompletionOptionCard />
      <AssistantCard />
      <SettingsCard title={text('resetCardTitle')} description={text('resetCardDescription')}>
        <div>
          <Button onClick={() => resetEditorSettings()}>{text('resetToDefaults')}</Button>
        </div>
      </SettingsCard>
    </div>
  );
}
