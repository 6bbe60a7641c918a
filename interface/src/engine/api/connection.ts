// Generated from engine/bridge/contract/connection.json by `npm run contract`: edit that file, not this one.
// `connection.*`: whether the cloud backend can be reached, and how well. The engine checks it with a small real
// request at start, every 30 s, and after a failure again after 5, 10, 20, 40 s and then every 60 s; each change is
// pushed as "connection.changed" (events.ts).
import { defineMethod, type NoParams } from './method';

/**
 * "online": the last check answered within 2 s; "degraded": it answered slowly, or a cloud call ran out of time since;
 * "offline": the last check failed, or no backend is set; "unknown": no check has finished yet.
 */
export type ConnectionState = 'unknown' | 'online' | 'degraded' | 'offline';

export const connectionMethods = {
  /** The state now. */
  state: defineMethod<NoParams, { state: ConnectionState }>('connection.state', [], '{ state: ConnectionState }'),
  /** Checks now and answers when the check ends: `reachable` true when the backend answered. */
  check: defineMethod<NoParams, { reachable: boolean; state: ConnectionState }>(
    'connection.check',
    [],
    '{ reachable: boolean; state: ConnectionState }',
  ),
};
