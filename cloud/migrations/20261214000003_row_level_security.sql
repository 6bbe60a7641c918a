-- Every replicated row is visible to, and changeable by, its owning account alone. The database enforces it, so the
-- sync functions (which run with the caller's rights) and direct table access obey the same rule.
-- projects and user_preferences: the owner is user_id. Everything else: owner_id, which the composite foreign keys
-- tie to the owner of the script and project above it.

do $$
declare
  replicated text;
  owner_column text;
begin
  foreach replicated in array array['projects', 'scripts', 'script_metadata', 'scenes', 'outlines', 'characters',
                                    'locations', 'props', 'notes', 'script_versions', 'user_preferences']
  loop
    owner_column := case when replicated in ('projects', 'user_preferences') then 'user_id' else 'owner_id' end;

    execute format('alter table public.%I enable row level security', replicated);

    execute format('drop policy if exists "rows are read by their owner" on public.%I', replicated);
    execute format('create policy "rows are read by their owner" on public.%I for select to authenticated '
                   'using (%I = (select auth.uid()))', replicated, owner_column);
    execute format('drop policy if exists "rows are created by their owner" on public.%I', replicated);
    execute format('create policy "rows are created by their owner" on public.%I for insert to authenticated '
                   'with check (%I = (select auth.uid()))', replicated, owner_column);
    execute format('drop policy if exists "rows are changed by their owner" on public.%I', replicated);
    execute format('create policy "rows are changed by their owner" on public.%I for update to authenticated '
                   'using (%I = (select auth.uid())) with check (%I = (select auth.uid()))',
                   replicated, owner_column, owner_column);
    execute format('drop policy if exists "rows are deleted by their owner" on public.%I', replicated);
    execute format('create policy "rows are deleted by their owner" on public.%I for delete to authenticated '
                   'using (%I = (select auth.uid()))', replicated, owner_column);

    execute format('revoke all on table public.%I from anon, authenticated', replicated);
    execute format('grant select, insert, update, delete on table public.%I to authenticated', replicated);
  end loop;
end;
$$;
