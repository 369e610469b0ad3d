#!/usr/bin/env bash
# The project's private PostgreSQL 15 cluster: its own data folder, socket folder and port,
# apart from the system's default cluster.
#
#   scripts/cluster.sh [start]   create the cluster if needed, write its settings, start it
#                                if it is not running and wait until it accepts connections
#   scripts/cluster.sh stop      stop it (fast shutdown)
#   scripts/cluster.sh status    exit 0 when it is running
#
# Listens on 127.0.0.1:$VONEL_PGPORT and on a socket in $VONEL_STATE/pgsock. The socket
# admits the superuser "postgres" without a password (administration and tests; the folder
# is open to root and postgres only); every other log-on, and every TCP log-on, needs a
# password (scram-sha-256).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[[ $EUID -eq 0 ]] || vonel_die "run as root (the cluster runs as the postgres user)"

pg_ctl_() { vonel_as_postgres "$VONEL_PGBIN/pg_ctl" -D "$VONEL_PGDATA" "$@"; }

# True when a postmaster serving our data folder is alive. A pid file left behind by a
# machine restart may name a process that now is something else, so the pid is only
# believed when that process has our data folder as its working directory.
postmaster_alive() {
  local pidfile="$VONEL_PGDATA/postmaster.pid" pid
  [[ -f "$pidfile" ]] || return 1
  pid="$(head -n 1 "$pidfile" 2>/dev/null || true)"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [[ "$(readlink "/proc/$pid/cwd" 2>/dev/null || true)" == "$(readlink -f "$VONEL_PGDATA")" ]]
}

remove_stale_locks() {
  if [[ -f "$VONEL_PGDATA/postmaster.pid" ]]; then
    vonel_say "removing stale postmaster.pid"
    rm -f "$VONEL_PGDATA/postmaster.pid"
  fi
  rm -f "$VONEL_PGSOCK/.s.PGSQL.$VONEL_PGPORT" "$VONEL_PGSOCK/.s.PGSQL.$VONEL_PGPORT.lock"
}

prepare_folders() {
  mkdir -p "$VONEL_STATE"
  chmod 755 "$VONEL_STATE"
  vonel_as_postgres test -x "$VONEL_STATE" ||
    vonel_die "$VONEL_STATE is not reachable for the postgres user (check the modes of its parents)"
  install -d -o postgres -g postgres -m 700 "$VONEL_PGDATA" "$VONEL_PGSOCK"
  [[ -e "$VONEL_PGLOG" ]] || install -o postgres -g postgres -m 600 /dev/null "$VONEL_PGLOG"
}

init_cluster() {
  [[ -f "$VONEL_PGDATA/PG_VERSION" ]] && return 0
  vonel_say "creating cluster in $VONEL_PGDATA"
  vonel_as_postgres "$VONEL_PGBIN/initdb" -D "$VONEL_PGDATA" -U postgres \
    --encoding=UTF8 --locale=C.UTF-8 --auth-local=trust --auth-host=scram-sha-256 >/dev/null
  echo "include 'vonel.conf'" >>"$VONEL_PGDATA/postgresql.conf"
}

# Writes a file as postgres (mode 600) and tells whether its content changed.
write_conf() {
  local file="$1" content="$2"
  if [[ -f "$file" && "$(cat "$file")" == "$content" ]]; then
    return 1
  fi
  printf '%s\n' "$content" >"$file.tmp"
  chown postgres:postgres "$file.tmp"
  chmod 600 "$file.tmp"
  mv -f "$file.tmp" "$file"
  return 0
}

write_settings() {
  local changed=1
  write_conf "$VONEL_PGDATA/vonel.conf" "# Written by scripts/cluster.sh on every start; edit there.
port = $VONEL_PGPORT
listen_addresses = '127.0.0.1'
unix_socket_directories = '$VONEL_PGSOCK'
unix_socket_permissions = 0700
max_connections = 400
password_encryption = 'scram-sha-256'
log_line_prefix = '%m [%p] %q%u@%d '
log_timezone = 'UTC'" && changed=0
  write_conf "$VONEL_PGDATA/pg_hba.conf" "# Written by scripts/cluster.sh on every start; edit there.
# TYPE  DATABASE  USER      ADDRESS        METHOD
local   all       postgres                 trust
local   all       all                      scram-sha-256
host    all       all       127.0.0.1/32   scram-sha-256" && changed=0
  return $changed
}

start() {
  prepare_folders
  init_cluster
  local settings_changed=0
  write_settings && settings_changed=1
  if postmaster_alive; then
    if ((settings_changed)); then
      vonel_say "settings changed, restarting cluster"
      pg_ctl_ -m fast -w -t 60 -l "$VONEL_PGLOG" restart >/dev/null
    fi
  else
    remove_stale_locks
    vonel_say "starting cluster on port $VONEL_PGPORT"
    if ! pg_ctl_ -w -t 120 -l "$VONEL_PGLOG" start >/dev/null; then
      tail -n 20 "$VONEL_PGLOG" >&2 || true
      vonel_die "the cluster did not start (log: $VONEL_PGLOG)"
    fi
  fi
  local i
  for ((i = 0; i < 600; i++)); do
    if "$VONEL_PGBIN/pg_isready" -q -h "$VONEL_PGSOCK" -p "$VONEL_PGPORT" -U postgres; then
      return 0
    fi
    sleep 0.1
  done
  vonel_die "the cluster does not accept connections (log: $VONEL_PGLOG)"
}

stop() {
  if postmaster_alive; then
    vonel_say "stopping cluster"
    pg_ctl_ -m fast -w -t 60 stop >/dev/null
  fi
}

case "${1:-start}" in
  start) start ;;
  stop) stop ;;
  status) postmaster_alive ;;
  *) vonel_die "usage: $0 [start|stop|status]" ;;
esac
