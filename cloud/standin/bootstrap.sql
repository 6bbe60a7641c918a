-- What a Supabase project already provides and the local stand-in must create itself before the migrations run:
-- the roles anon / authenticated / service_role, the auth schema with auth.users and auth.uid(), and the stand-in's
-- own session and refresh-token tables. Never applied to a Supabase project.
--
-- The stand-in connects as "authenticator": a login role without rights of its own on the public tables, which only
-- manages accounts and sessions and switches to "authenticated" (or "anon") for each request, exactly as the
-- Supabase gateway does, so row-level security applies to every data call.

do $$
begin
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'authenticator') then
    create role authenticator login noinherit nosuperuser nocreatedb nocreaterole nobypassrls;
  end if;
end;
$$;
grant anon, authenticated, service_role to authenticator;


create schema if not exists auth;
grant usage on schema auth to anon, authenticated, service_role, authenticator;

create table if not exists auth.users (
  id uuid primary key default gen_random_uuid(),
  aud text not null default 'authenticated',
  role text not null default 'authenticated',
  email text not null,
  encrypted_password text not null,
  email_confirmed_at timestamptz,
  raw_app_meta_data jsonb not null default '{}'::jsonb,
  raw_user_meta_data jsonb not null default '{}'::jsonb,
  last_sign_in_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create unique index if not exists users_email_key on auth.users (lower(email));

-- One row per signed-in device; access tokens name their session and stop working when it ends.
create table if not exists auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  refreshed_at timestamptz
);
create index if not exists sessions_user_idx on auth.sessions (user_id);

-- Refresh tokens are kept only as SHA-256 digests. A token is spent when used; presenting a spent token again a few
-- seconds later still refreshes (its answer may have been lost), after that it ends its whole session (a stolen token
-- is then worthless to both holders).
create table if not exists auth.refresh_tokens (
  id bigserial primary key,
  token_hash text not null unique,
  user_id uuid not null references auth.users (id) on delete cascade,
  session_id uuid not null references auth.sessions (id) on delete cascade,
  revoked boolean not null default false,
  revoked_at timestamptz,
  created_at timestamptz not null default now()
);
alter table auth.refresh_tokens add column if not exists revoked_at timestamptz;
create index if not exists refresh_tokens_session_idx on auth.refresh_tokens (session_id);

-- The one-time tokens of emailed links (confirm a sign-up, reset a password), kept as SHA-256 digests.
create table if not exists auth.one_time_tokens (
  token_hash text primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  kind text not null check (kind in ('signup', 'recovery')),
  created_at timestamptz not null default now(),
  used_at timestamptz
);

grant select, insert, update, delete on auth.users, auth.sessions, auth.refresh_tokens to authenticator;
grant select, insert, update, delete on auth.one_time_tokens to authenticator;
grant usage on sequence auth.refresh_tokens_id_seq to authenticator;

-- The caller of a request, from the claims the stand-in sets for its transaction (same settings as Supabase).
create or replace function auth.uid()
returns uuid
language sql
stable
as $$
  select coalesce(
    nullif(current_setting('request.jwt.claim.sub', true), ''),
    (nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub')
  )::uuid
$$;

create or replace function auth.role()
returns text
language sql
stable
as $$
  select coalesce(
    nullif(current_setting('request.jwt.claim.role', true), ''),
    (nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'role')
  )::text
$$;

create or replace function auth.jwt()
returns jsonb
language sql
stable
as $$
  select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
$$;

grant execute on function auth.uid(), auth.role(), auth.jwt() to anon, authenticated, service_role;

-- Supabase gives these roles the public schema; the migrations narrow table rights from there.
grant usage on schema public to anon, authenticated, service_role;
