// Places in the scene sidebar that other features fill (the AI assistant: "Generate scenes with AI" in the footer, the
// per-scene regenerate button and its context-menu item). Each list is drawn in the order registered and draws
// nothing while empty:
//
//   registerSceneSidebarExtensions({ footerActions: [GenerateScenesButton], sceneActions: [RegenerateSceneButton],
//                                    sceneMenuItems: [RegenerateSceneMenuItem] });
import type { ComponentType } from 'react';
import { create } from 'zustand';

export interface SceneActionProps {
  readonly sceneId: string;
}

export interface SceneSidebarExtensions {
  /** Buttons in the footer, after the scene count. */
  footerActions: ComponentType[];
  /** Buttons after a scene's title badges, shown while the item is hovered or focused. */
  sceneActions: ComponentType<SceneActionProps>[];
  /** Items after the separator of a scene's context menu (ContextMenu items from scenes/SceneContextMenu). */
  sceneMenuItems: ComponentType<SceneActionProps>[];
}

export const useSceneSidebarExtensions = create<SceneSidebarExtensions>()(() => ({
  footerActions: [],
  sceneActions: [],
  sceneMenuItems: [],
}));

export function registerSceneSidebarExtensions(extensions: Partial<SceneSidebarExtensions>): void {
  useSceneSidebarExtensions.setState((state) => ({
    footerActions: [...state.footerActions, ...(extensions.footerActions ?? [])],
    sceneActions: [...state.sceneActions, ...(extensions.sceneActions ?? [])],
    sceneMenuItems: [...state.sceneMenuItems, ...(extensions.sceneMenuItems ?? [])],
  }));
}
