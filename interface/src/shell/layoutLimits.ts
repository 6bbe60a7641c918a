// The sizes of the shell's layout. Widths of the sidebars are percentages of the window width.

/** Below this window width the narrow layout with drawers is used. */
export const NARROW_LAYOUT_BELOW_PX = 768;

export const MAIN_SIDEBAR_PERCENT = { min: 8, max: 20 } as const;
export const SCENE_SIDEBAR_PERCENT = { min: 8, max: 25 } as const;
export const CONTENT_MIN_PERCENT = 30;
/** The history panel's share of the content column. */
export const HISTORY_PANEL_PERCENT = { initial: 25, min: 20, max: 40 } as const;

/** The skeleton's columns: the default widths, but never narrower than these. */
export const SKELETON_MIN_PX = { main: 224, scene: 256 } as const;

/** Hidden toolbars: the band that reveals them, and how long they stay after the pointer leaves. */
export const TOOLBAR_REVEAL_BAND_PX = 48;
export const TOOLBAR_HIDE_DELAY_MS = 500;
