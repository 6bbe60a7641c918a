// A generated screenplay of a given number of pages, as a stored document, for the typing benchmark. Scenes repeat
// a fixed pattern (heading, action, an exchange of cues and dialogue, closing action) with numbered text, about
// 31 lines each at 56 lines a page.
const LINES_PER_SCENE = 31;
const LINES_PER_PAGE = 56;

function run(text) {
  return { detail: 0, format: 0, mode: 'normal', style: '', text, type: 'text', version: 1 };
}

function paragraph(scriptType, text) {
  return { children: [run(text)], direction: null, format: '', indent: 0, type: 'script-paragraph', version: 1, scriptType };
}

function scene(number) {
  const speakers = ['MARA', 'JONAS', 'MARA', 'THE CAPTAIN'];
  const blocks = [
    paragraph('heading', `INT. LIGHTHOUSE ROOM ${number} - NIGHT`),
    paragraph('action', `Wind rattles the shutters of room ${number}. A lamp swings on its hook, throwing long shadows across the maps pinned to every wall, and the floor creaks under the weight of old crates.`),
  ];
  for (const [index, speaker] of speakers.entries()) {
    blocks.push(paragraph('character', speaker));
    blocks.push(paragraph('dialogue', `Line ${index + 1} of scene ${number}: we keep the light burning until the last boat is home, whatever the sea says tonight.`));
  }
  blocks.push(paragraph('action', `They stand in silence. Far below, the surf breaks white against the rocks of room ${number}.`));
  return blocks;
}

export function generatedScreenplay(pages) {
  const scenes = Math.ceil((pages * LINES_PER_PAGE) / LINES_PER_SCENE);
  const children = [];
  for (let number = 1; number <= scenes; number += 1) {
    children.push(...scene(number));
  }
  return JSON.stringify({ root: { children, direction: null, format: '', indent: 0, type: 'root', version: 1 } });
}
