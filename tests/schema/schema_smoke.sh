#!/usr/bin/env bash
# Loads the reference database from nothing into a scratch database of the project's
# cluster, twice in a row as an installer may, and runs smoke.sql on it as the main
# account over TCP (so that the grants are exercised too). The scratch database is named
# vt_<pid>_schema and dropped at the end.
#
# Environment (exported by scripts/test.sh): VONEL_PG_HOST, VONEL_PG_PORT,
# VONEL_PG_MAIN_USER, VONEL_PG_MAIN_PASSWORD.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=SCRIPTDIR/../../scripts/lib.sh
source "$here/../../scripts/lib.sh"

for v in VONEL_PG_HOST VONEL_PG_PORT VONEL_PG_MAIN_USER VONEL_PG_MAIN_PASSWORD; do
  [[ -n "${!v:-}" ]] || vonel_die "$v is not set (run the tests through scripts/test.sh)"
done

db="vt_$$_schema"
cleanup() {
  vonel_psql postgres -v db="$db" <<<'DROP DATABASE IF EXISTS :"db" WITH (FORCE)' || true
}
trap cleanup EXIT

"$VONEL_REPO/schema/load.sh" "$db" >/dev/null
"$VONEL_REPO/schema/load.sh" "$db" >/dev/null

export PATH="$VONEL_PGBIN:$PATH"
# shellcheck disable=SC2153  # VONEL_PG_PORT comes from the test environment
export PGHOST="$VONEL_PG_HOST" PGPORT="$VONEL_PG_PORT" PGDATABASE="$db"
export PGUSER="$VONEL_PG_MAIN_USER" PGPASSWORD="$VONEL_PG_MAIN_PASSWORD"
psql -X -q -o /dev/null -v ON_ERROR_STOP=1 -f "$here/smoke.sql"
echo "schema smoke test passed on $db"
