-- The three functions the sync engine calls. They run with the caller's rights (security invoker), so the
-- row-level security of the replicated tables decides what a caller can read, write and delete.
--
-- Rules the client relies on:
--   * A table name is looked up in a fixed list (private.replicated_table); any other name is refused before any SQL
--     is built. Field names are accepted only when they are columns of that table (owner_id and server_updated_at
--     excluded); values are always passed as parameters.
--   * Conflicts: every record carries local_modified_at, the time of its last local write on the device that sent it.
--     A record whose local_modified_at is older than the one stored for that id loses: the stored row is kept and the
--     answer is "conflict" with the stored row's server_modified_at. Equal or newer wins (so a resent record is
--     idempotent). A partial record without local_modified_at is applied as it stands.
--   * Per-record statuses: "updated"; "conflict"; "fk_error" when the project or script it hangs from does not exist
--     for this account (not yet pushed, deleted, or another account's); "permanent_error" when the record can never
--     be stored as sent (not an object, no id, unknown field, wrong type, value out of bounds, required field missing
--     on a new record, id used by another account); "error" for anything else (transient: retry later).
--   * get_changes_since returns, per table, every row of the caller whose server_updated_at is later than the given
--     time, and server_time, the time to ask from next time. server_time is never later than the start of a
--     transaction still writing, so a row committed after the pull is never older than the next pull's start point.

create or replace function private.replicated_table(p_table_name text)
returns regclass
language sql
stable
set search_path = ''
as $$
  select case p_table_name
    when 'projects' then 'public.projects'::regclass
    when 'scripts' then 'public.scripts'::regclass
    when 'script_metadata' then 'public.script_metadata'::regclass
    when 'scenes' then 'public.scenes'::regclass
    when 'outlines' then 'public.outlines'::regclass
    when 'characters' then 'public.characters'::regclass
    when 'locations' then 'public.locations'::regclass
    when 'props' then 'public.props'::regclass
    when 'notes' then 'public.notes'::regclass
    when 'script_versions' then 'public.script_versions'::regclass
    when 'user_preferences' then 'public.user_preferences'::regclass
    else null
  end
$$;

-- The columns a record may set: every column but the server's own.
create or replace function private.writable_columns(p_table regclass)
returns text[]
language sql
stable
set search_path = ''
as $$
  select array_agg(a.attname::text order by a.attnum)
  from pg_catalog.pg_attribute a
  where a.attrelid = p_table and a.attnum > 0 and not a.attisdropped
    and a.attname not in ('owner_id', 'server_updated_at')
$$;

-- The time from which a pull can safely continue next time: now, or the start of the oldest other transaction that
-- has written and not yet ended, whichever is earlier. Reads the activity of every session, hence definer rights;
-- where those are not granted it sees nothing and answers now.
create or replace function private.sync_horizon()
returns timestamptz
language sql
stable
security definer
set search_path = ''
as $$
  select least(pg_catalog.now(),
               coalesce((select min(xact_start) from pg_catalog.pg_stat_activity
                         where backend_xid is not null and pid <> pg_catalog.pg_backend_pid()),
                        pg_catalog.now()))
$$;

create or replace function private.require_caller()
returns uuid
language plpgsql
stable
set search_path = ''
as $$
declare
  v_caller uuid := auth.uid();
begin
  if v_caller is null then
    raise exception 'Not authenticated' using errcode = '42501';
  end if;
  return v_caller;
end;
$$;

create or replace function private.require_table(p_table_name text)
returns regclass
language plpgsql
stable
set search_path = ''
as $$
declare
  v_table regclass := private.replicated_table(p_table_name);
begin
  if v_table is null then
    raise exception 'Unknown table' using errcode = '22023',
      detail = 'The table must be one of the replicated tables.';
  end if;
  return v_table;
end;
$$;

create or replace function public.bulk_upsert_with_conflict_resolution(p_table_name text, p_data jsonb)
returns jsonb
language plpgsql
security invoker
set search_path = ''
as $$
declare
  v_table regclass;
  v_columns text[];
  v_record jsonb;
  v_id text;
  v_fields text[];
  v_unknown text;
  v_incoming numeric;
  v_exists boolean;
  v_stored_modified bigint;
  v_stored_server timestamptz;
  v_insert_sql text;
  v_update_sql text;
  v_statement_fields text[];  -- the fields the two statements above were built for
  v_attempt int;
  v_status text;
  v_error text;
  v_entry jsonb;
  v_results jsonb := '[]'::jsonb;
  v_updated int := 0;
  v_conflicts int := 0;
  v_errors int := 0;
begin
  perform private.require_caller();
  v_table := private.require_table(p_table_name);
  if p_data is null or jsonb_typeof(p_data) <> 'array' then
    raise exception 'p_data must be an array of records' using errcode = '22023';
  end if;
  if jsonb_array_length(p_data) > 1000 then
    raise exception 'Too many records in one call (at most 1000)' using errcode = '22023';
  end if;
  v_columns := private.writable_columns(v_table);

  for v_record in select value from jsonb_array_elements(p_data)
  loop
    v_id := null;
    v_status := 'updated';
    v_error := null;
    v_stored_server := null;
    begin
      if jsonb_typeof(v_record) <> 'object' then
        v_status := 'permanent_error';
        v_error := 'Record is not an object';
      elsif jsonb_typeof(v_record -> 'id') is distinct from 'string'
            or char_length(v_record ->> 'id') not between 1 and 100 then
        v_status := 'permanent_error';
        v_error := 'Record has no valid id';
      else
        v_id := v_record ->> 'id';
        select array_agg(k) into v_fields from jsonb_object_keys(v_record) k;
        select k into v_unknown from unnest(v_fields) k where k <> all (v_columns) limit 1;
        if v_unknown is not null then
          v_status := 'permanent_error';
          v_error := 'Unknown field: ' || left(v_unknown, 100);
        elsif v_record ? 'local_modified_at' and jsonb_typeof(v_record -> 'local_modified_at') <> 'number' then
          v_status := 'permanent_error';
          v_error := 'local_modified_at must be a number';
        else
          v_incoming := (v_record ->> 'local_modified_at')::numeric;
          -- Field names are columns of the table (checked above), quoted with %I; values come from $1. Records of
          -- one slice usually carry the same fields, so the statements are built again only when those change.
          if v_statement_fields is distinct from v_fields then
            v_insert_sql := format('insert into %s (%s) select %s from jsonb_populate_record(null::%s, $1) r',
                                   v_table,
                                   (select string_agg(format('%I', f), ', ') from unnest(v_fields) f),
                                   (select string_agg(format('r.%I', f), ', ') from unnest(v_fields) f),
                                   v_table);
            v_update_sql := format('update %s t set %s from jsonb_populate_record(null::%s, $1) r where t.id = $2',
                                   v_table,
                                   coalesce((select string_agg(format('%I = r.%I', f, f), ', ')
                                             from unnest(v_fields) f where f <> 'id'), 'id = t.id'),
                                   v_table);
            v_statement_fields := v_fields;
          end if;
          v_attempt := 0;
          loop
            v_attempt := v_attempt + 1;
            v_exists := null;
            execute format('select true, local_modified_at, server_updated_at from %s where id = $1 for update',
                           v_table)
              into v_exists, v_stored_modified, v_stored_server
              using v_id;
            if v_exists then
              if v_incoming is not null and v_stored_modified is not null and v_incoming < v_stored_modified then
                v_status := 'conflict';
              else
                execute v_update_sql using v_record, v_id;
              end if;
              exit;
            end if;
            begin
              execute v_insert_sql using v_record;
              exit;
            exception when unique_violation then
              -- Inserted meanwhile by this account (the next turn updates it), or held by another account, whose
              -- row this caller can neither see nor touch.
              if v_attempt >= 2 then
                v_status := 'permanent_error';
                v_error := 'Record id is already used by another account';
                exit;
              end if;
            end;
          end loop;
        end if;
      end if;
    exception
      when foreign_key_violation then
        v_status := 'fk_error';
        v_error := sqlerrm;
      when not_null_violation or check_violation or data_exception or insufficient_privilege
           or integrity_constraint_violation then
        v_status := 'permanent_error';
        v_error := sqlerrm;
      when others then
        v_status := 'error';
        v_error := sqlerrm;
    end;

    v_entry := jsonb_build_object('id', v_id, 'status', v_status);
    if v_error is not null then
      v_entry := v_entry || jsonb_build_object('error', v_error);
    end if;
    if v_status = 'conflict' then
      v_entry := v_entry || jsonb_build_object('server_modified_at', v_stored_server);
      v_conflicts := v_conflicts + 1;
    elsif v_status = 'updated' then
      v_updated := v_updated + 1;
    else
      v_errors := v_errors + 1;
    end if;
    v_results := v_results || jsonb_build_array(v_entry);
  end loop;

  return jsonb_build_object('results', v_results,
                            'summary', jsonb_build_object('updated', v_updated, 'conflicts', v_conflicts,
                                                          'errors', v_errors));
end;
$$;

create or replace function public.bulk_delete(p_table_name text, p_ids text[])
returns jsonb
language plpgsql
security invoker
set search_path = ''
as $$
declare
  v_table regclass;
  v_deleted int;
begin
  perform private.require_caller();
  v_table := private.require_table(p_table_name);
  if p_ids is null then
    raise exception 'p_ids must be an array of ids' using errcode = '22023';
  end if;
  -- Row-level security limits the delete to the caller's rows; children go with their script or project.
  execute format('delete from %s where id = any($1)', v_table) using p_ids;
  get diagnostics v_deleted = row_count;
  return jsonb_build_object('deleted', v_deleted, 'requested', cardinality(p_ids));
end;
$$;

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
    'server_time', v_horizon);
end;
$$;

revoke all on function private.replicated_table(text) from public;
revoke all on function private.writable_columns(regclass) from public;
revoke all on function private.sync_horizon() from public;
revoke all on function private.require_caller() from public;
revoke all on function private.require_table(text) from public;
grant execute on function private.replicated_table(text) to authenticated, service_role;
grant execute on function private.writable_columns(regclass) to authenticated, service_role;
grant execute on function private.sync_horizon() to authenticated, service_role;
grant execute on function private.require_caller() to authenticated, service_role;
grant execute on function private.require_table(text) to authenticated, service_role;

revoke all on function public.bulk_upsert_with_conflict_resolution(text, jsonb) from public, anon;
revoke all on function public.bulk_delete(text, text[]) from public, anon;
revoke all on function public.get_changes_since(uuid, timestamptz) from public, anon;
grant execute on function public.bulk_upsert_with_conflict_resolution(text, jsonb) to authenticated, service_role;
grant execute on function public.bulk_delete(text, text[]) to authenticated, service_role;
grant execute on function public.get_changes_since(uuid, timestamptz) to authenticated, service_role;
