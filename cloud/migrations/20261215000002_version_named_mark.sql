-- A version the writer named with a title the program also gives ("Autosave", "Version 3") carries the mark
-- explicitly, as its title alone would say it is the program's. Every other row leaves it null and is judged by its
-- title, as rows stored before the mark are.
alter table public.script_versions add column if not exists is_named boolean;
