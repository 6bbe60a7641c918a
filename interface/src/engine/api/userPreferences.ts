// Generated from engine/bridge/contract/userPreferences.json by `npm run contract`: edit that file, not this one.
// `userPreferences.*`: the interface state of one user ("prefs-" + user id), merged field by field on save.
import { defineMethod, param } from './method';
import type { Fields, UserPreferencesRecord } from './types';

export const userPreferencesMethods = {
  save: defineMethod<{ fields: Fields<UserPreferencesRecord> }, UserPreferencesRecord>(
    'userPreferences.save',
    [param('fields', 'object')],
    'UserPreferencesRecord',
  ),
  load: defineMethod<{ userId: string }, UserPreferencesRecord | null>(
    'userPreferences.load',
    [param('userId', 'string')],
    'UserPreferencesRecord | null',
  ),
};
