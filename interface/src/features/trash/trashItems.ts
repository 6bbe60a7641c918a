// The trash view's one list: every script of a trashed project (with the project's name) and every loose trashed
// script (with its project's name, or "Unknown Project" when it has none), newest deletion first.
import type { TrashedProject, TrashedScript } from '../../stores/TrashStore';

export interface TrashItem {
  id: string;
  title: string;
  projectName: string | null;
  deletedAt: number;
}

export function trashItems(projects: readonly TrashedProject[], scripts: readonly TrashedScript[]): TrashItem[] {
  const items: TrashItem[] = [
    ...projects.flatMap((project) =>
      project.scripts.map((script) => ({ id: script.id, title: script.title, projectName: project.name, deletedAt: script.deletedAt })),
    ),
    ...scripts.map((script) => ({
      id: script.id,
      title: script.title,
      projectName: script.projectName === '' ? null : script.projectName,
      deletedAt: script.deletedAt,
    })),
  ];
  return items.sort((a, b) => b.deletedAt - a.deletedAt);
}
