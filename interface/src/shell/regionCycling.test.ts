// F6 moves the focus through the window's regions in order and wraps around; Shift+F6 goes back.
import { describe, expect, it } from 'vitest';
import { cycleRegion } from './regionCycling';

describe('region cycling', () => {
  it('visits each region, entering its first control, and wraps in both directions', () => {
    document.body.innerHTML = `
      <nav data-shell-region="main-sidebar"><button id="tree">tree</button></nav>
      <aside data-shell-region="secondary-sidebar"><p id="empty">no controls</p></aside>
      <div data-shell-region="toolbar"><button id="layout">layout</button></div>
      <div data-shell-region="editor"><div id="text" contenteditable="true"></div></div>`;
    // jsdom lays nothing out; every region counts as shown.
    for (const region of document.querySelectorAll<HTMLElement>('[data-shell-region]')) {
      region.getClientRects = () => [{}] as unknown as DOMRectList;
    }
    const visited: string[] = [];
    for (let press = 0; press < 5; press += 1) {
      cycleRegion(document, false);
      const active = document.activeElement as HTMLElement;
      visited.push(active.id || active.dataset.shellRegion || '');
    }
    expect(visited).toEqual(['tree', 'secondary-sidebar', 'layout', 'text', 'tree']);
    cycleRegion(document, true);
    expect(document.activeElement?.id).toBe('text');
  });
});
