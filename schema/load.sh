#!/usr/bin/env bash
# schema/load.sh <dbname>
#
# (Re)creates one database of the project's cluster from the files of this folder: drops
# it if it exists (closing its sessions), creates it, creates or updates the login roles
# NODAR and CAUSU, the owner role VONEL_DONO and the operators' role VONEL_OPERADOR
# (cluster-wide) and runs, in this order and each group sorted by name, as the owner role:
#   tables/*.sql  functions/*.sql  grants.sql  demo/*.sql
# Stops at the first SQL error. Connects as the superuser through the cluster's socket
# (environment: VONEL_STATE, VONEL_PGPORT; passwords from $VONEL_STATE/secrets or from
# NODAR_PASSWORD / CAUSU_PASSWORD).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

db="${1:-}"
[[ $# -eq 1 && "$db" =~ ^[a-z_][a-z0-9_]{0,62}$ ]] ||
  vonel_die "usage: $0 <dbname>  (lower-case letters, digits and _)"
[[ "$db" != postgres && "$db" != template0 && "$db" != template1 ]] ||
  vonel_die "refusing to reload the system database $db"

schema_dir="$VONEL_REPO/schema"

vonel_ensure_roles
# The owner of every object of the schema: it cannot log in, so that nobody works as it;
# the functions the server calls run with its rights (grants.sql). The operators' role
# cannot log in either: an installation grants it to its operators' own roles.
vonel_psql postgres <<'SQL'
DO $$
DECLARE
  r text;
BEGIN
  FOREACH r IN ARRAY ARRAY['VONEL_DONO', 'VONEL_OPERADOR'] LOOP
    BEGIN
      IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
        EXECUTE format('CREATE ROLE %I', r);
      END IF;
    EXCEPTION WHEN duplicate_object OR unique_violation THEN
      NULL;  -- created meanwhile by another load
    END;
  END LOOP;
END $$;
ALTER ROLE "VONEL_DONO" NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;
ALTER ROLE "VONEL_OPERADOR" NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;
SQL

# The template is marked as such and closed to connections, so that nothing holds a
# session on it while tests copy it; undo both before dropping it.
vonel_psql postgres -v db="$db" <<'SQL'
SELECT format('ALTER DATABASE %I IS_TEMPLATE false ALLOW_CONNECTIONS true', :'db')
  FROM pg_database WHERE datname = :'db' AND (datistemplate OR NOT datallowconn) \gexec
SELECT format('DROP DATABASE IF EXISTS %I WITH (FORCE)', :'db') \gexec
SELECT format('CREATE DATABASE %I OWNER %I TEMPLATE template0 ENCODING %L', :'db', 'VONEL_DONO',
              'UTF8') \gexec
SQL

files=()
shopt -s nullglob
for f in "$schema_dir"/tables/*.sql; do files+=("$f"); done
for f in "$schema_dir"/functions/*.sql; do files+=("$f"); done
files+=("$schema_dir/grants.sql")
for f in "$schema_dir"/demo/*.sql; do files+=("$f"); done
shopt -u nullglob

args=(-c 'SET ROLE "VONEL_DONO"')
for f in "${files[@]}"; do args+=(-f "$f"); done
vonel_psql "$db" "${args[@]}"
echo "loaded $db (${#files[@]} files)"
