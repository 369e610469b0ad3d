#!/usr/bin/env bash
# The scan check: a copy of the test template filled to a site's size (tools/bench/
# fill_site.sql) on which site_paths.sql calls every function on the paths of a badge, a
# command and the scanner, and fails when any of them read a table of the site whole.
#
# The size is smaller than the benchmark's (20,000 people, 200 terminals, 200,000 passages
# and credit uses, 200,000 finished pending items), large enough for the planner to choose
# as it does at 100,000 people: every lookup is by key or by a partial index, which it
# takes once a table spans more than a few pages. The scratch database vt_<pid>_site is
# dropped at the end.
#
# Environment (exported by scripts/test.sh): VONEL_PG_TEMPLATE.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=SCRIPTDIR/../../scripts/lib.sh
source "$here/../../scripts/lib.sh"
[[ -n "${VONEL_PG_TEMPLATE:-}" ]] || vonel_die "VONEL_PG_TEMPLATE is not set (run the tests through scripts/test.sh)"

db="vt_$$_site"
cleanup() {
  vonel_psql postgres -v db="$db" <<<'DROP DATABASE IF EXISTS :"db" WITH (FORCE)' || true
}
trap cleanup EXIT

vonel_psql postgres -v db="$db" -v tpl="$VONEL_PG_TEMPLATE" <<<'CREATE DATABASE :"db" TEMPLATE :"tpl"'
vonel_psql "$db" -v pessoas=20000 -v terminais=200 -v passagens=200000 -v credlog=200000 \
  -v historico=200000 -f "$VONEL_REPO/tools/bench/fill_site.sql"
vonel_psql "$db" -f "$here/site_paths.sql"
echo "no table of the site read whole on the paths ($db)"
