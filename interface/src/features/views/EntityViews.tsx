// "Scenes", "Characters" and "Locations" of the script chosen in the sidebar: scenes by number, the others by name in
// the writer's language. A card opens the script.
import { useMemo, type JSX } from 'react';
import { ClapperIcon, PersonIcon, PlaceIcon } from '../../components/icons';
import { useClientLocale, useT, type TextKey } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import type { ScriptEntry } from '../../stores/projectTreeTypes';
import { useUIStore } from '../../stores/UIStore';
import { Card, CardGrid, EmptyState, ViewHeader, countText, openScript } from './ContentView';

function useViewedScript(): ScriptEntry | null {
  const scriptId = useUIStore((state) => state.entityViewerScriptId);
  return useProjectsStore((state) => (scriptId === null ? null : (state.findScript(scriptId)?.script ?? null)));
}

export function ScenesView(): JSX.Element {
  const t = useT();
  const script = useViewedScript();
  const scenes = useMemo(() => [...(script?.scenes ?? [])].sort((a, b) => a.number - b.number), [script]);
  if (script === null) {
    return (
      <div className="content-view" data-testid="scenes-view">
        <EmptyState icon={<ClapperIcon size={28} />} title={t('viewers.scenes.noScriptSelected')} description={t('viewers.scenes.selectScriptDescription')} />
      </div>
    );
  }
  return (
    <div className="content-view" data-testid="scenes-view">
      <ViewHeader
        icon={<ClapperIcon />}
        title={t('viewers.scenes.title')}
        subtitle={script.title}
        count={countText(t, scenes.length, 'viewers.scenes.scene', 'viewers.scenes.scenes')}
      />
      {scenes.length === 0 ? (
        <EmptyState icon={<ClapperIcon size={28} />} title={t('viewers.scenes.noScenes')} description={t('viewers.scenes.scenesWillAppear')} />
      ) : (
        <CardGrid testId="scenes-grid">
          {scenes.map((scene) => (
            <Card key={scene.id} testId="scene-card" onOpen={() => openScript(script.id)}>
              <span className="card__line">
                <span className="card__number">{scene.number}</span>
                <span className="card__title card__title--scene">{scene.title}</span>
              </span>
              {scene.excerpt !== undefined && scene.excerpt !== '' && <span className="card__text">{scene.excerpt}</span>}
              {scene.characters.length > 0 && (
                <span className="card__meta">{countText(t, scene.characters.length, 'viewers.scenes.char', 'viewers.scenes.chars')}</span>
              )}
            </Card>
          ))}
        </CardGrid>
      )}
    </div>
  );
}

interface NamedViewTexts {
  title: TextKey;
  noScriptSelected: TextKey;
  selectScriptDescription: TextKey;
  empty: TextKey;
  willAppear: TextKey;
  one: TextKey;
  many: TextKey;
}

function NamedEntityView({
  kind,
  texts,
  icon,
}: {
  kind: 'characters' | 'locations';
  texts: NamedViewTexts;
  icon: (size?: number) => JSX.Element;
}): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const script = useViewedScript();
  const entries = useMemo(() => {
    const collator = new Intl.Collator(locale);
    return [...(script?.[kind] ?? [])].sort((a, b) => collator.compare(a.name, b.name));
  }, [script, kind, locale]);
  if (script === null) {
    return (
      <div className="content-view" data-testid={`${kind}-view`}>
        <EmptyState icon={icon(28)} title={t(texts.noScriptSelected)} description={t(texts.selectScriptDescription)} />
      </div>
    );
  }
  return (
    <div className="content-view" data-testid={`${kind}-view`}>
      <ViewHeader icon={icon()} title={t(texts.title)} subtitle={script.title} count={countText(t, entries.length, texts.one, texts.many)} />
      {entries.length === 0 ? (
        <EmptyState icon={icon(28)} title={t(texts.empty)} description={t(texts.willAppear)} />
      ) : (
        <CardGrid testId={`${kind}-grid`}>
          {entries.map((entry) => (
            <Card key={entry.id} testId="entity-card" onOpen={() => openScript(script.id)}>
              <span className="card__line">
                <span className="card__icon">{icon(16)}</span>
                <span className="card__title card__title--entity">{entry.name}</span>
              </span>
              {entry.description !== undefined && entry.description !== '' && <span className="card__text">{entry.description}</span>}
            </Card>
          ))}
        </CardGrid>
      )}
    </div>
  );
}

export function CharactersView(): JSX.Element {
  return (
    <NamedEntityView
      kind="characters"
      icon={(size) => <PersonIcon size={size} />}
      texts={{
        title: 'viewers.characters.title',
        noScriptSelected: 'viewers.characters.noScriptSelected',
        selectScriptDescription: 'viewers.characters.selectScriptDescription',
        empty: 'viewers.characters.noCharacters',
        willAppear: 'viewers.characters.charactersWillAppear',
        one: 'viewers.characters.character',
        many: 'viewers.characters.characters',
      }}
    />
  );
}

export function LocationsView(): JSX.Element {
  return (
    <NamedEntityView
      kind="locations"
      icon={(size) => <PlaceIcon size={size} />}
      texts={{
        title: 'viewers.locations.title',
        noScriptSelected: 'viewers.locations.noScriptSelected',
        selectScriptDescription: 'viewers.locations.selectScriptDescription',
        empty: 'viewers.locations.noLocations',
        willAppear: 'viewers.locations.locationsWillAppear',
        one: 'viewers.locations.location',
        many: 'viewers.locations.locations',
      }}
    />
  );
}
