// Generated from engine/bridge/contract/identity.json by `npm run contract`: edit that file, not this one.
// `identity.*`: who the writer is. Without an account the writer is the anonymous user, whose id the engine makes
// once ("user-" and 12 characters of a random UUID), keeps, and hands out ever after.
import { defineMethod, type NoParams } from './method';

export const identityMethods = {
  anonymousUserId: defineMethod<NoParams, { userId: string }>('identity.anonymousUserId', [], '{ userId: string }'),
};
