#!/usr/bin/env bash
# Loads the reference database from nothing into a scratch database of the project's
# cluster, twice in a row as an installer may, and runs smoke.sql on it as the superuser
# through the cluster's socket (the script sets rows up directly; the login roles' rights
# are tested by schema_db_tests). The scratch database is named vt_<pid>_schema and
# dropped at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=SCRIPTDIR/../../scripts/lib.sh
source "$here/../../scripts/lib.sh"

db="vt_$$_schema"
cleanup() {
  vonel_psql postgres -v db="$db" <<<'DROP DATABASE IF EXISTS :"db" WITH (FORCE)' || true
}
trap cleanup EXIT

"$VONEL_REPO/schema/load.sh" "$db" >/dev/null
"$VONEL_REPO/schema/load.sh" "$db" >/dev/null

# smoke.sql starts second sessions with psql itself: they connect the same way.
export PATH="$VONEL_PGBIN:$PATH"
export PGHOST="$VONEL_PGSOCK" PGPORT="$VONEL_PGPORT" PGUSER=postgres PGDATABASE="$db"
psql -X -q -o /dev/null -v ON_ERROR_STOP=1 -f "$here/smoke.sql"
echo "schema smoke test passed on $db"
