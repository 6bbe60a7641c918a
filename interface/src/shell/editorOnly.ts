// "Editor Only" in the layout menu: checked when both sidebars are hidden; choosing it hides both, or, when it is
// already checked, shows both.
export function isEditorOnly(showMain: boolean, showScene: boolean): boolean {
  return !showMain && !showScene;
}

export function afterEditorOnly(showMain: boolean, showScene: boolean): [boolean, boolean] {
  return isEditorOnly(showMain, showScene) ? [true, true] : [false, false];
}
