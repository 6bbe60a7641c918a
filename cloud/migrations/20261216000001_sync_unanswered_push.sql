-- A push whose answer was lost, followed by an edit, is not a conflict with itself.
--
-- A device that sent a snapshot and never heard back does not know the row's new server_updated_at, so its next
-- edit still names the older base. It now also names the local_modified_at of the earlier snapshots of that record it
-- sent without an answer (prior_local_modified_at, a list of numbers, never written as such): a stored row that is
-- one of them is that device's own write, and the edit goes over it as over its base.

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
  v_base timestamptz;
  v_prior numeric[];
  v_written timestamptz;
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
    v_base := null;
    v_prior := null;
    v_written := null;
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
        -- The base travels in the record but is not a column to write.
        if v_record ? 'server_updated_at' then
          if jsonb_typeof(v_record -> 'server_updated_at') = 'string' then
            v_base := (v_record ->> 'server_updated_at')::timestamptz;
          end if;
          v_record := v_record - 'server_updated_at';
        end if;
        if v_record ? 'prior_local_modified_at' then
          if jsonb_typeof(v_record -> 'prior_local_modified_at') = 'array' then
            select array_agg(value::numeric) into v_prior
              from jsonb_array_elements_text(v_record -> 'prior_local_modified_at')
             where value ~ '^[0-9]{1,15}$';
          end if;
          v_record := v_record - 'prior_local_modified_at';
        end if;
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
            v_insert_sql := format('insert into %s (%s) select %s from jsonb_populate_record(null::%s, $1) r '
                                   'returning server_updated_at',
                                   v_table,
                                   (select string_agg(format('%I', f), ', ') from unnest(v_fields) f),
                                   (select string_agg(format('r.%I', f), ', ') from unnest(v_fields) f),
                                   v_table);
            v_update_sql := format('update %s t set %s from jsonb_populate_record(null::%s, $1) r where t.id = $2 '
                                   'returning t.server_updated_at',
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
              if v_base is not null and v_stored_server > v_base
                 and v_incoming is distinct from v_stored_modified::numeric
                 and not coalesce(v_stored_modified::numeric = any (v_prior), false) then
                v_status := 'conflict';
              elsif v_base is null and v_incoming is not null and v_stored_modified is not null
                    and v_incoming < v_stored_modified then
                v_status := 'conflict';
              else
                execute v_update_sql into v_written using v_record, v_id;
              end if;
              exit;
            end if;
            begin
              execute v_insert_sql into v_written using v_record;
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
      if v_written is not null then
        v_entry := v_entry || jsonb_build_object('server_updated_at', v_written);
      end if;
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

revoke all on function public.bulk_upsert_with_conflict_resolution(text, jsonb) from public, anon;
grant execute on function public.bulk_upsert_with_conflict_resolution(text, jsonb) to authenticated, service_role;
