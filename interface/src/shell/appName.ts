// The application's name as the window and the page show it; it is the same in every language.
export const APP_NAME = 'Varlune';
