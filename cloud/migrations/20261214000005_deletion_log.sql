-- The deletion log: one tombstone per replicated row deleted, so a device that was away when a row went learns of it
-- at its next pull instead of pushing the row back or keeping it for ever.
--
-- Rules the client relies on:
--   * Every deleted row of a replicated table leaves a tombstone (table, id, owner, deleted_at), whether it was
--     deleted by bulk_delete, by the cascade from its project or script, or by any other statement. AFTER DELETE
--     triggers write it, so no path can forget it.
--   * deleted_at is the clock time of the delete, like server_updated_at, so the pull's horizon
--     (private.sync_horizon) covers tombstones exactly as it covers rows.
--   * A row inserted again under the same id by the same account removes that account's tombstone: a later pull
--     never deletes the live row. Deleting it again writes a new tombstone with the new time.
--   * Tombstones are read by their owner alone (row-level security); only the triggers write them.
--   * get_changes_since answers them under the extra key "deletions": [{"table", "id", "deleted_at"}], in time order.
--     Clients that do not know the key skip it.
--   * When the account itself is deleted, its rows go without tombstones, and its tombstones go with it.

create table if not exists public.deleted_records (
  table_name text not null,
  record_id text not null,
  owner_id uuid not null references auth.users (id) on delete cascade,
  deleted_at timestamptz not null default clock_timestamp(),
  primary key (owner_id, table_name, record_id)
);
create index if not exists deleted_records_pull_idx on public.deleted_records (owner_id, deleted_at);

alter table public.deleted_records enable row level security;
drop policy if exists "tombstones are read by their owner" on public.deleted_records;
create policy "tombstones are read by their owner" on public.deleted_records for select to authenticated
  using (owner_id = (select auth.uid()));
revoke all on table public.deleted_records from anon, authenticated;
grant select on table public.deleted_records to authenticated;

-- Runs as the table owner (definer rights): cascaded deletes and the account's own deletes both write the log, and
-- writers have no right to change it directly. TG_ARGV[0] names the column holding the row's owner.
create or replace function private.log_deletion()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
declare
  v_owner uuid;
begin
  -- Only the branch taken is evaluated, so each table names the owner column it has (no copy of the whole row).
  if tg_argv[0] = 'user_id' then
    v_owner := old.user_id;
  else
    v_owner := old.owner_id;
  end if;
  -- The account is being deleted along with its rows: nothing is left to tell.
  if not exists (select 1 from auth.users u where u.id = v_owner) then
    return old;
  end if;
  insert into public.deleted_records (table_name, record_id, owner_id, deleted_at)
  values (tg_table_name, old.id, v_owner, pg_catalog.clock_timestamp())
  on conflict (owner_id, table_name, record_id) do update set deleted_at = excluded.deleted_at;
  return old;
end;
$$;

-- A row created again under a deleted id is live: its tombstone must not reach any device any more.
create or replace function private.clear_tombstone()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
declare
  v_owner uuid;
begin
  if tg_argv[0] = 'user_id' then
    v_owner := new.user_id;
  else
    v_owner := new.owner_id;
  end if;
  delete from public.deleted_records d
  where d.owner_id = v_owner and d.table_name = tg_table_name and d.record_id = new.id;
  return new;
end;
$$;

revoke all on function private.log_deletion() from public, anon, authenticated;
revoke all on function private.clear_tombstone() from public, anon, authenticated;

do $$
declare
  replicated text;
  owner_column text;
begin
  foreach replicated in array array['projects', 'scripts', 'script_metadata', 'scenes', 'outlines', 'characters',
                                    'locations', 'props', 'notes', 'script_versions', 'user_preferences']
  loop
    owner_column := case when replicated in ('projects', 'user_preferences') then 'user_id' else 'owner_id' end;
    execute format('drop trigger if exists log_deletion on public.%I', replicated);
    execute format('create trigger log_deletion after delete on public.%I '
                   'for each row execute function private.log_deletion(%L)', replicated, owner_column);
    execute format('drop trigger if exists clear_tombstone on public.%I', replicated);
    execute format('create trigger clear_tombstone after insert on public.%I '
                   'for each row execute function private.clear_tombstone(%L)', replicated, owner_column);
  end loop;
end;
$$;

-- The pull of the previous migration, with the tombstones of the caller deleted after the given time.
create or replace function public.get_changes_since(p_user_id uuid, p_since_timestamp timestamptz)
returns json
language plpgsql
stable
security invoker
set search_path = ''
as $$
declare
  v_caller uuid := private.require_caller();
  v_since timestamptz := coalesce(p_since_timestamp, 'epoch'::timestamptz);
  v_horizon timestamptz := private.sync_horizon();
begin
  if p_user_id is distinct from v_caller then
    raise exception 'Changes of another account cannot be read' using errcode = '42501';
  end if;
  -- Tables in the order the client applies them; owner_id is internal and left out of every row.
  return json_build_object(
    'projects', (select coalesce(json_agg(to_jsonb(t) order by t.server_updated_at, t.id), '[]')
                 from public.projects t where t.user_id = v_caller and t.server_updated_at > v_since),
    'scripts', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
                from public.scripts t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'script_metadata', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
                        from public.script_metadata t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'scenes', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
               from public.scenes t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'outlines', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
                 from public.outlines t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'characters', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
                   from public.characters t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'locations', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
                  from public.locations t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'props', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
              from public.props t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'notes', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
              from public.notes t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'script_versions', (select coalesce(json_agg(to_jsonb(t) - 'owner_id' order by t.server_updated_at, t.id), '[]')
                        from public.script_versions t where t.owner_id = v_caller and t.server_updated_at > v_since),
    'user_preferences', (select coalesce(json_agg(to_jsonb(t) order by t.server_updated_at, t.id), '[]')
                         from public.user_preferences t where t.user_id = v_caller and t.server_updated_at > v_since),
    'deletions', (select coalesce(json_agg(json_build_object('table', d.table_name, 'id', d.record_id,
                                                             'deleted_at', d.deleted_at)
                                           order by d.deleted_at, d.table_name, d.record_id), '[]')
                  from public.deleted_records d where d.owner_id = v_caller and d.deleted_at > v_since),
    'server_time', v_horizon);
end;
$$;

revoke all on function public.get_changes_since(uuid, timestamptz) from public, anon;
grant execute on function public.get_changes_since(uuid, timestamptz) to authenticated, service_role;
