-- The deletion log keeps its tombstones for a retention period (90 days unless private.deletion_log_settings says
-- otherwise) instead of for ever.
--
-- Rules the client relies on:
--   * Each deleted row of an account (its own trigger, after the tombstone's) also removes that account's tombstones
--     older than the retention (the pull index (owner_id, deleted_at) finds them at once) and moves the account's
--     horizon up to that age: the log holds every deletion made since the horizon, none from before it.
--   * get_changes_since answers, as its last key, "deletions_complete": false when the given time lies before the
--     horizon (some deletions after that time may be gone from the log), true otherwise. A client told false pulls
--     everything and removes the records it had from the server that the server no longer has. Clients that do not
--     know the key skip it.

create table if not exists private.deletion_log_settings (
  singleton boolean primary key default true check (singleton),
  retention interval not null default interval '90 days'
);
insert into private.deletion_log_settings default values on conflict do nothing;
revoke all on table private.deletion_log_settings from public, anon, authenticated;

create table if not exists private.deletion_log_horizons (
  owner_id uuid primary key references auth.users (id) on delete cascade,
  complete_since timestamptz not null
);
revoke all on table private.deletion_log_horizons from public, anon, authenticated;

-- Runs after each deleted row of a replicated table, after the row's tombstone is written (triggers of one event run
-- in name order: log_deletion, then prune_deletion_log). TG_ARGV[0] names the column holding the row's owner.
create or replace function private.prune_deletion_log()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
declare
  v_owner uuid;
  v_cutoff timestamptz := pg_catalog.clock_timestamp() - (select s.retention from private.deletion_log_settings s);
begin
  if tg_argv[0] = 'user_id' then
    v_owner := old.user_id;
  else
    v_owner := old.owner_id;
  end if;
  -- The account is being deleted along with its rows and tombstones: it has no horizon to keep.
  if not exists (select 1 from auth.users u where u.id = v_owner) then
    return old;
  end if;
  delete from public.deleted_records d where d.owner_id = v_owner and d.deleted_at < v_cutoff;
  if found then
    insert into private.deletion_log_horizons as h (owner_id, complete_since)
    values (v_owner, v_cutoff)
    on conflict (owner_id) do update set complete_since = greatest(h.complete_since, excluded.complete_since);
  end if;
  return old;
end;
$$;

revoke all on function private.prune_deletion_log() from public, anon, authenticated;

-- Every table that writes tombstones prunes them: the tables are those carrying the log_deletion trigger, and each
-- names its owner in owner_id or, without one, in user_id.
do $$
declare
  replicated text;
  owner_column text;
begin
  for replicated in
    select c.relname from pg_catalog.pg_trigger t
    join pg_catalog.pg_class c on c.oid = t.tgrelid
    join pg_catalog.pg_namespace n on n.oid = c.relnamespace
    where t.tgname = 'log_deletion' and n.nspname = 'public'
  loop
    owner_column := case when exists (select 1 from information_schema.columns col
                                      where col.table_schema = 'public' and col.table_name = replicated
                                        and col.column_name = 'owner_id')
                         then 'owner_id' else 'user_id' end;
    execute format('drop trigger if exists prune_deletion_log on public.%I', replicated);
    execute format('create trigger prune_deletion_log after delete on public.%I '
                   'for each row execute function private.prune_deletion_log(%L)', replicated, owner_column);
  end loop;
end;
$$;

-- Whether the caller's log holds every deletion made after the given time.
create or replace function private.deletions_complete_since(p_since timestamptz)
returns boolean
language sql
stable
security definer
set search_path = ''
as $$
  select coalesce((select p_since >= h.complete_since from private.deletion_log_horizons h
                   where h.owner_id = private.require_caller()), true)
$$;

revoke all on function private.deletions_complete_since(timestamptz) from public, anon;
grant execute on function private.deletions_complete_since(timestamptz) to authenticated, service_role;

-- The pull of the previous migration moves out of the API under another name; the API's pull answers what it
-- answers and the completeness of its deletions.
do $$
begin
  if not exists (select 1 from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
                 where n.nspname = 'private' and p.proname = 'logged_changes_since') then
    alter function public.get_changes_since(uuid, timestamptz) set schema private;
    alter function private.get_changes_since(uuid, timestamptz) rename to logged_changes_since;
  end if;
end;
$$;
revoke all on function private.logged_changes_since(uuid, timestamptz) from public, anon;
grant execute on function private.logged_changes_since(uuid, timestamptz) to authenticated, service_role;

create or replace function public.get_changes_since(p_user_id uuid, p_since_timestamp timestamptz)
returns json
language plpgsql
stable
security invoker
set search_path = ''
as $$
declare
  v_changes text := private.logged_changes_since(p_user_id, p_since_timestamp)::text;
  v_complete boolean := private.deletions_complete_since(coalesce(p_since_timestamp, 'epoch'::timestamptz));
begin
  -- Appended as text, not merged as jsonb, so that the tables keep the order the client applies them in.
  return (pg_catalog.left(v_changes, -1) || ', "deletions_complete" : ' || v_complete::text || '}')::json;
end;
$$;

revoke all on function public.get_changes_since(uuid, timestamptz) from public, anon;
grant execute on function public.get_changes_since(uuid, timestamptz) to authenticated, service_role;
