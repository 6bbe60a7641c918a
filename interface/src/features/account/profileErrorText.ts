// The message for a profile change's error: a known code shows its text, anything else (a text from the service)
// shows as it is.
import type { TextKey } from '../../i18n';
import { PROFILE_ERRORS, type ProfileErrorCode } from '../../stores/profileService';

export function profileErrorText(error: string, t: (key: TextKey) => string): string {
  return error in PROFILE_ERRORS ? t(`settings.profile.errors.${error as ProfileErrorCode}`) : error;
}
