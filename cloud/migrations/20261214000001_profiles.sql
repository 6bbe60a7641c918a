-- The account's profile: one row per auth user, created with the user and kept by the user alone.
-- Written by the application as name, avatar_url and updated_at; never replicated to the local store.

create table if not exists public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  name text,
  avatar_url text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

alter table public.profiles enable row level security;

drop policy if exists "profiles are read by their owner" on public.profiles;
create policy "profiles are read by their owner" on public.profiles
  for select to authenticated using (id = (select auth.uid()));
drop policy if exists "profiles are created by their owner" on public.profiles;
create policy "profiles are created by their owner" on public.profiles
  for insert to authenticated with check (id = (select auth.uid()));
drop policy if exists "profiles are changed by their owner" on public.profiles;
create policy "profiles are changed by their owner" on public.profiles
  for update to authenticated using (id = (select auth.uid())) with check (id = (select auth.uid()));

revoke all on table public.profiles from anon, authenticated;
grant select on table public.profiles to authenticated;
grant insert (id, name, avatar_url, updated_at) on table public.profiles to authenticated;
grant update (name, avatar_url, updated_at) on table public.profiles to authenticated;

-- Every new auth user gets a profile carrying the name given at sign-up. Runs as the table owner because the
-- signing-up request has no session yet.
create or replace function public.handle_new_user()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
  insert into public.profiles (id, name, avatar_url)
  values (new.id, new.raw_user_meta_data ->> 'name', new.raw_user_meta_data ->> 'avatar_url')
  on conflict (id) do nothing;
  return new;
end;
$$;
revoke all on function public.handle_new_user() from public, anon, authenticated;

drop trigger if exists on_auth_user_created on auth.users;
create trigger on_auth_user_created
  after insert on auth.users
  for each row execute function public.handle_new_user();
