#!/usr/bin/env bash
# Sets up everything on a Debian 12 machine, as root; safe to run again at any time.
#
#   scripts/setup.sh [--reload-demo]
#
# 1. installs the packages the project needs (skipped when all are installed)
# 2. configures and builds the project in $VONEL_BUILD_DIR (default build/)
# 3. creates and starts the project's PostgreSQL cluster (scripts/cluster.sh)
# 4. creates the roles NODAR and CAUSU (passwords kept in $VONEL_STATE/secrets)
# 5. reloads the test template database vonel_tpl from schema/ (always)
# 6. loads the demo database vonel when it does not exist or --reload-demo is given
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
  libgmock-dev libpq-dev postgresql-15 postgresql-client-15 libncurses-dev clang-format)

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

load_databases() {
  vonel_say "roles ${VONEL_MAIN_USER} and ${VONEL_SECOND_USER}"
  vonel_ensure_roles
  vonel_say "loading template database $VONEL_TEMPLATE_DB"
  "$VONEL_REPO/schema/load.sh" "$VONEL_TEMPLATE_DB" >/dev/null
  # Tests copy the template; with no sessions allowed on it, no copy is ever refused
  # because someone is connected to it.
  vonel_psql postgres -c \
    "ALTER DATABASE \"$VONEL_TEMPLATE_DB\" WITH IS_TEMPLATE true ALLOW_CONNECTIONS false"
  local exists
  exists="$(vonel_psql postgres -At -c \
    "SELECT count(*) FROM pg_database WHERE datname = '$VONEL_DEMO_DB'")"
  if ((reload_demo)) || [[ "$exists" == 0 ]]; then
    vonel_say "loading demo database $VONEL_DEMO_DB"
    "$VONEL_REPO/schema/load.sh" "$VONEL_DEMO_DB" >/dev/null
  else
    vonel_say "demo database $VONEL_DEMO_DB kept (--reload-demo reloads it)"
  fi
}

install_packages
build
"$VONEL_REPO/scripts/cluster.sh" start
load_databases
vonel_say "ready: cluster on 127.0.0.1:$VONEL_PGPORT, state in $VONEL_STATE"
