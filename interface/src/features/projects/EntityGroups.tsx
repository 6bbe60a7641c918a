// A script's children in the tree: "Scenes", "Characters", "Locations" and "Props", each shown only when it has items,
// with its count. Scenes keep the script's order; the others are sorted by name in the writer's language. The label
// of the first three opens the matching view for the script; an item's click highlights it.
import { useMemo, type JSX } from 'react';
import { ChevronRightIcon } from '../../components/icons';
import { useClientLocale, useT, type TextKey } from '../../i18n';
import { useProjectsStore } from '../../stores/ProjectsStore';
import type { ScriptEntry } from '../../stores/projectTreeTypes';
import { useUIStore, type EntityView } from '../../stores/UIStore';

type Group = 'scenes' | 'characters' | 'locations' | 'props';

const OPEN_LIST = {
  scenes: 'openScenes',
  characters: 'openCharacters',
  locations: 'openLocations',
  props: 'openProps',
} as const;

const TOGGLE = {
  scenes: 'toggleScenes',
  characters: 'toggleCharacters',
  locations: 'toggleLocations',
  props: 'toggleProps',
} as const;

interface Item {
  id: string;
  label: string;
}

function GroupNode({ script, group, items }: { script: ScriptEntry; group: Group; items: Item[] }): JSX.Element {
  const t = useT();
  const open = useUIStore((state) => state[OPEN_LIST[group]].includes(script.id));
  const shown = useUIStore((state) => state.currentView === group && state.entityViewerScriptId === script.id);
  const activeItemId = useProjectsStore((state) => state.activeItemId);
  const view: EntityView | null = group === 'props' ? null : group;
  const label = t(`mainSidebar.scriptChildren.${group}` as TextKey);
  const listId = `tree-${group}-${script.id}`;
  return (
    <li className="tree-node">
      <div className={`tree-node__row tree-node__row--group${shown ? ' tree-node__row--current' : ''}`}>
        <button
          type="button"
          className="tree-node__chevron"
          aria-expanded={open}
          aria-controls={listId}
          aria-label={`${label}: ${script.title}`}
          onClick={() => useUIStore.getState()[TOGGLE[group]](script.id)}
        >
          <ChevronRightIcon size={12} className={open ? 'tree-node__chevron-icon--open' : undefined} />
        </button>
        <button
          type="button"
          className="tree-node__label"
          aria-current={shown ? 'page' : undefined}
          onClick={() => {
            if (view !== null) useUIStore.getState().navigateToEntityViewer(view, script.id);
            else useUIStore.getState()[TOGGLE[group]](script.id);
          }}
        >
          <span className="tree-node__name">{label}</span>
        </button>
        <span className="tree-node__badge">{items.length}</span>
      </div>
      {open && (
        <ul id={listId} className="tree-node__children">
          {items.map((item) => (
            <li key={item.id} className="tree-node">
              <div className={`tree-node__row tree-node__row--item${item.id === activeItemId ? ' tree-node__row--active' : ''}`}>
                <button
                  type="button"
                  className={`tree-node__label tree-node__label--${group === 'scenes' ? 'scene' : 'entity'}`}
                  title={item.label}
                  onClick={() => useProjectsStore.getState().setActiveItemId(item.id)}
                >
                  <span className="tree-node__name">{item.label}</span>
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

export function EntityGroups({ script }: { script: ScriptEntry }): JSX.Element {
  const { locale } = useClientLocale();
  const groups = useMemo(() => {
    const collator = new Intl.Collator(locale);
    const byName = (list: ScriptEntry['characters']): Item[] =>
      [...list].sort((a, b) => collator.compare(a.name, b.name)).map((entry) => ({ id: entry.id, label: entry.name }));
    return [
      ['scenes', script.scenes.map((scene) => ({ id: scene.id, label: scene.title }))],
      ['characters', byName(script.characters)],
      ['locations', byName(script.locations)],
      ['props', byName(script.props)],
    ] as Array<[Group, Item[]]>;
  }, [script, locale]);
  return (
    <ul className="tree-node__children">
      {groups
        .filter(([, items]) => items.length > 0)
        .map(([group, items]) => (
          <GroupNode key={group} script={script} group={group} items={items} />
        ))}
    </ul>
  );
}

export function hasEntities(script: ScriptEntry): boolean {
  return script.scenes.length + script.characters.length + script.locations.length + script.props.length > 0;
}
