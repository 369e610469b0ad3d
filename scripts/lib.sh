# shellcheck shell=bash disable=SC2034
# Shared settings and helpers for the set-up scripts and schema/load.sh. Source it; it
# defines functions and variables only and changes nothing on the machine by itself.
#
# Environment (all optional):
#   VONEL_STATE      state folder of the private cluster (default /var/lib/vonel)
#   VONEL_PGPORT     TCP port and socket number of the cluster (default 54365)
#   VONEL_BUILD_DIR  build folder (default <repository>/build)
#   VONEL_TEMPLATE_DB, VONEL_DEMO_DB  names of the test template and demo databases
#                    (default vonel_tpl and vonel); two checkouts with different schemas
#                    on one machine give each its own names
#   NODAR_PASSWORD / CAUSU_PASSWORD  passwords of the two database roles; when set they
#                    replace the ones kept in $VONEL_STATE/secrets

VONEL_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VONEL_STATE="${VONEL_STATE:-/var/lib/vonel}"
VONEL_PGPORT="${VONEL_PGPORT:-54365}"
VONEL_BUILD_DIR="${VONEL_BUILD_DIR:-$VONEL_REPO/build}"
VONEL_PGBIN=/usr/lib/postgresql/15/bin
VONEL_PGDATA="$VONEL_STATE/pgdata"
VONEL_PGSOCK="$VONEL_STATE/pgsock"
VONEL_PGLOG="$VONEL_STATE/pg.log"
VONEL_SECRETS="$VONEL_STATE/secrets"
VONEL_MAIN_USER=NODAR
VONEL_SECOND_USER=CAUSU
VONEL_TEMPLATE_DB="${VONEL_TEMPLATE_DB:-vonel_tpl}"
VONEL_DEMO_DB="${VONEL_DEMO_DB:-vonel}"

vonel_say() { printf '== %s\n' "$*"; }
vonel_die() {
  printf 'error: %s\n' "$*" >&2
  exit 1
}

# Runs a command as the postgres user from "/", so that a working directory the postgres
# user may not enter (e.g. /root) does not disturb the server tools.
vonel_as_postgres() {
  (cd / && runuser -u postgres -- "$@")
}

# Superuser connection through the unix socket (trust for "postgres" only).
vonel_admin_conninfo() {
  printf 'host=%s port=%s user=postgres dbname=%s' "$VONEL_PGSOCK" "$VONEL_PGPORT" "${1:-postgres}"
}

# psql as superuser on the given database; the rest of the arguments go to psql.
vonel_psql() {
  local db="$1"
  shift
  PGOPTIONS='--client-min-messages=warning' \
    "$VONEL_PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -d "$(vonel_admin_conninfo "$db")" "$@"
}

vonel_random_password() {
  local raw
  raw="$(LC_ALL=C tr -dc 'A-Za-z0-9' < <(head -c 512 /dev/urandom))"
  printf '%s' "${raw:0:16}"
}

# Loads NODAR_PASSWORD and CAUSU_PASSWORD: from the environment when set, else from the
# secrets file, else new random ones. Whatever is in use is written back to the secrets
# file (mode 600), so that every later run and the tests see the same values.
vonel_load_secrets() {
  local env_nodar="${NODAR_PASSWORD:-}" env_causu="${CAUSU_PASSWORD:-}"
  if [[ -f "$VONEL_SECRETS" ]]; then
    # shellcheck disable=SC1090
    source "$VONEL_SECRETS"
  fi
  NODAR_PASSWORD="${env_nodar:-${NODAR_PASSWORD:-}}"
  CAUSU_PASSWORD="${env_causu:-${CAUSU_PASSWORD:-}}"
  [[ -n "$NODAR_PASSWORD" ]] || NODAR_PASSWORD="$(vonel_random_password)"
  [[ -n "$CAUSU_PASSWORD" ]] || CAUSU_PASSWORD="$(vonel_random_password)"
  local p
  for p in "$NODAR_PASSWORD" "$CAUSU_PASSWORD"; do
    [[ "$p" =~ ^[A-Za-z0-9._-]{1,20}$ ]] ||
      vonel_die "database passwords must be 1-20 characters of A-Z a-z 0-9 . _ -"
  done
  local content
  content="$(printf 'NODAR_PASSWORD=%s\nCAUSU_PASSWORD=%s\n' "$NODAR_PASSWORD" "$CAUSU_PASSWORD")"
  if [[ ! -f "$VONEL_SECRETS" || "$(cat "$VONEL_SECRETS")" != "$content" ]]; then
    mkdir -p "$VONEL_STATE"
    (umask 077 && printf '%s\n' "$content" >"$VONEL_SECRETS.tmp")
    mv -f "$VONEL_SECRETS.tmp" "$VONEL_SECRETS"
  fi
  chmod 600 "$VONEL_SECRETS"
  export NODAR_PASSWORD CAUSU_PASSWORD
}

# Creates the two login roles or brings their passwords up to date. Idempotent.
# The passwords reach psql through its environment (\getenv), never on a command line.
vonel_ensure_roles() {
  vonel_load_secrets
  vonel_psql postgres <<'SQL'
\getenv nodar_pw NODAR_PASSWORD
\getenv causu_pw CAUSU_PASSWORD
SELECT format('CREATE ROLE %I', r) FROM unnest(ARRAY['NODAR', 'CAUSU']) AS r
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) \gexec
SELECT format('ALTER ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD %L', 'NODAR', :'nodar_pw') \gexec
SELECT format('ALTER ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD %L', 'CAUSU', :'causu_pw') \gexec
SQL
}
