// Texts of the welcome card. They stay English in every language (the card is part of the first impression and
// carries the greeting as written), so they are kept here rather than in the text tables.
export const WELCOME_TEXTS = {
  greeting: 'Welcome, ',
  guest: 'Guest',
  greetingEnd: '!',
  prompt: 'Select a script or create a new one to begin writing.',
  newScript: 'New Script',
} as const;
