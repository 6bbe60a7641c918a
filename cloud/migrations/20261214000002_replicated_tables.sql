-- One table per replicated collection of the local store, each record field under the snake_case form of its name.
-- Three local fields never leave the device (sync_status, is_deleted, remote_modified_at) and have no column.
--
-- Ownership (invariants the row-level security of the next migration relies on):
--   1. projects and user_preferences belong to the account named by user_id.
--   2. Every other row carries owner_id, filled from the caller's session, never from the record.
--   3. A script's (project_id, owner_id) must name a project of that same owner, and every row hanging off a script
--      must name a script of that same owner: composite foreign keys make it impossible to attach a row to another
--      account's project or script, whatever the caller sends.
-- owner_id is internal: get_changes_since leaves it out, so pulled rows hold only fields the local schemas declare
-- plus server_updated_at.
--
-- server_updated_at is set by the server on every insert and update (clock time of the write) and drives the pull.
-- Timestamps of the records themselves are milliseconds since the Unix epoch, as on the device.

create schema if not exists private;
revoke all on schema private from public;
grant usage on schema private to authenticated, service_role;

create or replace function private.stamp_server_updated_at()
returns trigger
language plpgsql
set search_path = ''
as $$
begin
  -- The clock time, not the transaction start: a write is never stamped earlier than the transaction that made it
  -- began, which is what the pull's horizon (private.sync_horizon) relies on.
  new.server_updated_at := clock_timestamp();
  return new;
end;
$$;

create table if not exists public.projects (
  id text primary key check (char_length(id) between 1 and 100),
  name text not null,
  is_private boolean not null,
  user_id uuid not null references auth.users (id) on delete cascade,
  deleted_at bigint check (deleted_at between 0 and 9999999999999),
  script_ids text[],
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  server_updated_at timestamptz not null default clock_timestamp(),
  unique (id, user_id)
);

create table if not exists public.scripts (
  id text primary key check (char_length(id) between 1 and 100),
  title text not null,
  content text,
  is_compressed boolean,
  original_size double precision check (original_size >= 0),
  compressed_size double precision check (compressed_size >= 0),
  cursor_position text,
  project_id text not null check (char_length(project_id) <= 100),
  deleted_at bigint check (deleted_at between 0 and 9999999999999),
  is_favorite boolean,
  scene_ids text[],
  character_ids text[],
  location_ids text[],
  prop_ids text[],
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  unique (id, owner_id),
  foreign key (project_id, owner_id) references public.projects (id, user_id) on delete cascade
);

create table if not exists public.script_metadata (
  id text primary key check (char_length(id) between 1 and 100),
  script_id text not null check (char_length(script_id) <= 100),
  title text not null,
  author text not null,
  written_by text not null,
  based_on text,
  contact_info text,
  draft_date text,
  copyright text,
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  foreign key (script_id, owner_id) references public.scripts (id, owner_id) on delete cascade
);

create table if not exists public.scenes (
  id text primary key check (char_length(id) between 1 and 100),
  number double precision not null,
  title text not null,
  excerpt text,
  character_ids text[],
  color text,
  document_order bigint not null check (document_order between 0 and 99999999),
  script_id text not null check (char_length(script_id) <= 100),
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  foreign key (script_id, owner_id) references public.scripts (id, owner_id) on delete cascade
);

create table if not exists public.outlines (
  id text primary key check (char_length(id) between 1 and 100),
  level double precision not null check (level between 1 and 3),
  title text not null,
  document_order bigint not null check (document_order between 0 and 99999999),
  color text,
  script_id text not null check (char_length(script_id) <= 100),
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  foreign key (script_id, owner_id) references public.scripts (id, owner_id) on delete cascade
);

create table if not exists public.characters (
  id text primary key check (char_length(id) between 1 and 100),
  name text not null,
  description text,
  color text,
  script_id text not null check (char_length(script_id) <= 100),
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  foreign key (script_id, owner_id) references public.scripts (id, owner_id) on delete cascade
);

create table if not exists public.locations (
  id text primary key check (char_length(id) between 1 and 100),
  name text not null,
  description text,
  color text,
  script_id text not null check (char_length(script_id) <= 100),
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  foreign key (script_id, owner_id) references public.scripts (id, owner_id) on delete cascade
);

create table if not exists public.props (
  id text primary key check (char_length(id) between 1 and 100),
  name text not null,
  description text,
  color text,
  script_id text not null check (char_length(script_id) <= 100),
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  foreign key (script_id, owner_id) references public.scripts (id, owner_id) on delete cascade
);

create table if not exists public.notes (
  id text primary key check (char_length(id) between 1 and 100),
  script_id text not null check (char_length(script_id) <= 100),
  -- A loose reference: scenes are derived and replaced as the script changes, and a note outlives its scene.
  scene_id text check (char_length(scene_id) <= 100),
  content text not null,
  color text not null check (char_length(color) <= 20),
  inline_mark_id text not null check (char_length(inline_mark_id) <= 100),
  created_by text not null check (char_length(created_by) <= 100),
  created_by_name text not null,
  created_by_avatar text,
  created_at bigint not null check (created_at between 0 and 9999999999999),
  updated_at bigint not null check (updated_at between 0 and 9999999999999),
  is_resolved boolean,
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  foreign key (script_id, owner_id) references public.scripts (id, owner_id) on delete cascade
);

create table if not exists public.script_versions (
  id text primary key check (char_length(id) between 1 and 100),
  script_id text not null check (char_length(script_id) <= 100),
  version_number bigint not null check (version_number between 1 and 999999999),
  title text not null,
  content text not null,
  cursor_position text,
  created_at bigint not null check (created_at between 0 and 9999999999999),
  created_by text not null check (char_length(created_by) <= 100),
  is_auto_save boolean not null,
  is_compressed boolean,
  original_size double precision check (original_size >= 0),
  compressed_size double precision check (compressed_size >= 0),
  scene_count double precision check (scene_count >= 0),
  character_count double precision check (character_count >= 0),
  word_count double precision check (word_count >= 0),
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  server_updated_at timestamptz not null default clock_timestamp(),
  foreign key (script_id, owner_id) references public.scripts (id, owner_id) on delete cascade
);

create table if not exists public.user_preferences (
  id text primary key check (char_length(id) between 1 and 100),
  user_id uuid not null references auth.users (id) on delete cascade,
  open_project_ids text[],
  open_script_ids text[],
  open_scene_ids text[],
  open_character_ids text[],
  open_location_ids text[],
  open_prop_ids text[],
  private_section_open boolean,
  public_section_open boolean,
  show_main_sidebar boolean,
  show_scene_sidebar boolean,
  main_sidebar_width double precision check (main_sidebar_width between 0 and 100),
  scene_sidebar_width double precision check (scene_sidebar_width between 0 and 100),
  active_script_id text,
  focus_mode_enabled boolean,
  pagination_enabled boolean,
  commenting_mode_enabled boolean,
  show_scene_notes boolean,
  show_outlines_in_sidebar boolean,
  scroll_sync_enabled boolean,
  outline_visible boolean,
  lock_script_toolbar boolean,
  editor_font_size double precision check (editor_font_size between 8 and 32),
  keyboard_shortcuts text,
  ui_order text,
  local_modified_at bigint not null check (local_modified_at between 0 and 9999999999999),
  server_updated_at timestamptz not null default clock_timestamp()
);

-- Indexes for the pull (owner, then time) and for the cascades from a parent.
create index if not exists projects_pull_idx on public.projects (user_id, server_updated_at);
create index if not exists user_preferences_pull_idx on public.user_preferences (user_id, server_updated_at);
create index if not exists scripts_pull_idx on public.scripts (owner_id, server_updated_at);
create index if not exists scripts_project_idx on public.scripts (project_id, owner_id);
do $$
declare
  child text;
begin
  foreach child in array array['script_metadata', 'scenes', 'outlines', 'characters', 'locations', 'props', 'notes',
                               'script_versions']
  loop
    execute format('create index if not exists %I on public.%I (owner_id, server_updated_at)', child || '_pull_idx', child);
    execute format('create index if not exists %I on public.%I (script_id, owner_id)', child || '_script_idx', child);
  end loop;
end;
$$;

do $$
declare
  replicated text;
begin
  foreach replicated in array array['projects', 'scripts', 'script_metadata', 'scenes', 'outlines', 'characters',
                                    'locations', 'props', 'notes', 'script_versions', 'user_preferences']
  loop
    execute format('drop trigger if exists stamp_server_updated_at on public.%I', replicated);
    execute format('create trigger stamp_server_updated_at before insert or update on public.%I '
                   'for each row execute function private.stamp_server_updated_at()', replicated);
  end loop;
end;
$$;
