#!/usr/bin/env bash
# Sets up everything on a Debian 12 machine, as root; safe to run again at any time.
#
#   scripts/setup.sh [--reload-demo]
#
# 1. installs the packages the project needs (skipped when all are installed)
# 2. configures and builds the project in $VONEL_BUILD_DIR (default build/)
# 3. creates and starts the project's PostgreSQL cluster (scripts/cluster.sh)
# 4. creates the roles NODAR and CAUSU (passwords kept in $VONEL_STATE/secrets)
# 5. reloads the test template database vonel_tpl whenever schema/ has changed
# 6. loads the demo database vonel when it does not exist, when schema/ changed, or
#    when --reload-demo is given
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

reload_demo=0
for arg in "$@"; do
  case "$arg" in
    --reload-demo) reload_demo=1 ;;
    *) vonel_die "usage: $0 [--reload-demo]" ;;
  esac
done

[[ $EUID -eq 0 ]] || vonel_die "run as root"

packages=(build-essential cmake ninja-build pkg-config git googletest libgtest-dev
  libgmock-dev libpq-dev postgresql-15 postgresql-client-15 libncurses-dev clang-format clang
  libclang-rt-14-dev freetds-dev python3 python3-pexpect python3-pyte)

install_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    [[ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)" == installed ]] ||
      missing+=("$p")
  done
  if ((${#missing[@]} == 0)); then
    vonel_say "packages: all installed"
    return 0
  fi
  vonel_say "packages: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
}

build() {
  local log="$VONEL_BUILD_DIR/setup-build.log" generator=()
  mkdir -p "$VONEL_BUILD_DIR"
  [[ -f "$VONEL_BUILD_DIR/CMakeCache.txt" ]] || generator=(-G Ninja)
  vonel_say "building in $VONEL_BUILD_DIR"
  if ! { cmake -S "$VONEL_REPO" -B "$VONEL_BUILD_DIR" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$VONEL_BUILD_DIR" -j"$(nproc)"; } >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    vonel_die "build failed (full output: $log)"
  fi
}

# Fingerprint of everything a load depends on; kept as the template's comment so that an
# unchanged schema is not reloaded.
schema_fingerprint() {
  (cd "$VONEL_REPO" && find schema scripts/lib.sh -type f -print0 | LC_ALL=C sort -z |
    xargs -0 sha256sum | sha256sum | cut -c1-16)
}

# The template is rebuilt under a temporary name and then swapped in, so that test
# programs copying it meanwhile (another checkout's test run) always find a complete one.
# It is closed to connections: no copy is ever refused because a session is on it.
load_template() {
  local tpl="$VONEL_TEMPLATE_DB" fingerprint current
  fingerprint="schema $(schema_fingerprint)"
  current="$(vonel_psql postgres -At -v db="$tpl" <<<"SELECT shobj_description(oid,
    'pg_database') FROM pg_database WHERE datname = :'db'")"
  if [[ "$current" == "$fingerprint" ]]; then
    vonel_say "template database $tpl is up to date"
    return 0
  fi
  vonel_say "loading template database $tpl"
  "$VONEL_REPO/schema/load.sh" "${tpl}_new" >/dev/null
  vonel_psql postgres -v tpl="$tpl" -v fp="$fingerprint" <<'SQL'
SELECT format('ALTER DATABASE %I IS_TEMPLATE false', :'tpl')
  FROM pg_database WHERE datname = :'tpl' \gexec
SELECT format('DROP DATABASE IF EXISTS %I WITH (FORCE)', :'tpl' || '_old') \gexec
BEGIN;
SELECT format('ALTER DATABASE %I RENAME TO %I', :'tpl', :'tpl' || '_old')
  FROM pg_database WHERE datname = :'tpl' \gexec
SELECT format('ALTER DATABASE %I RENAME TO %I', :'tpl' || '_new', :'tpl') \gexec
SELECT format('ALTER DATABASE %I WITH IS_TEMPLATE true ALLOW_CONNECTIONS false', :'tpl') \gexec
SELECT format('COMMENT ON DATABASE %I IS %L', :'tpl', :'fp') \gexec
COMMIT;
SELECT format('DROP DATABASE IF EXISTS %I WITH (FORCE)', :'tpl' || '_old') \gexec
SQL
}

load_databases() {
  # One set-up at a time touches the cluster and its databases.
  mkdir -p "$VONEL_STATE"
  exec 9>"$VONEL_STATE/setup.lock"
  flock 9
  # The server processes must not inherit the lock: they would hold it for as long as
  # they run, and every later set-up would wait on it.
  "$VONEL_REPO/scripts/cluster.sh" start 9>&-
  vonel_say "roles ${VONEL_MAIN_USER} and ${VONEL_SECOND_USER}"
  vonel_ensure_roles
  load_template
  # The demo database keeps what was done with it until the schema changes (its
  # fingerprint is its comment) or --reload-demo asks for a fresh one.
  local fingerprint current
  fingerprint="schema $(schema_fingerprint)"
  current="$(vonel_psql postgres -At -v db="$VONEL_DEMO_DB" <<<"SELECT shobj_description(oid,
    'pg_database') FROM pg_database WHERE datname = :'db'")"
  if ((reload_demo)) || [[ "$current" != "$fingerprint" ]]; then
    vonel_say "loading demo database $VONEL_DEMO_DB"
    "$VONEL_REPO/schema/load.sh" "$VONEL_DEMO_DB" >/dev/null
    vonel_psql postgres -v db="$VONEL_DEMO_DB" -v fp="$fingerprint" \
      <<<"SELECT format('COMMENT ON DATABASE %I IS %L', :'db', :'fp') \gexec" >/dev/null
  else
    vonel_say "demo database $VONEL_DEMO_DB kept (schema unchanged; --reload-demo reloads it)"
  fi
  exec 9>&-
}

install_packages
build
load_databases
vonel_say "ready: cluster on 127.0.0.1:$VONEL_PGPORT, state in $VONEL_STATE"
