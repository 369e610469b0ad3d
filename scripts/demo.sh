#!/usr/bin/env bash
# Sets up everything (scripts/setup.sh) and runs the server on the demo database, in the
# foreground, from the run folder run/ of the repository (log lines on the console).
#
#   scripts/demo.sh [--reload-demo]
#
# Environment: VONEL_PORT, the terminals' TCP port (default 1365); see scripts/lib.sh for
# the cluster's settings.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

"$VONEL_REPO/scripts/setup.sh" "$@"
vonel_load_secrets

server="$VONEL_BUILD_DIR/server/Vonel"
usercfg="$VONEL_BUILD_DIR/tools/usercfg/usercfg"
[[ -x "$server" ]] || vonel_die "$server was not built"
[[ -x "$usercfg" ]] || vonel_die "$usercfg was not built"

run_dir="$VONEL_REPO/run"
mkdir -p "$run_dir"
chmod 700 "$run_dir"
vonel_say "writing $run_dir/Param.txt and user.cfg"
cat >"$run_dir/Param.txt" <<PARAM
ACESSO=postgresql://127.0.0.1:$VONEL_PGPORT/$VONEL_DEMO_DB
DATABASE=VONEL
USUARIO=$VONEL_MAIN_USER
CAUSU=$VONEL_SECOND_USER
NNODARS=120
NCONBD=20
PORTA=${VONEL_PORT:-1365}
PARAM
# The passwords go through a pipe from a shell built-in: never on a command line.
(umask 077 && echo "$NODAR_PASSWORD" | "$usercfg" "$run_dir/user.cfg" "$VONEL_MAIN_USER" >/dev/null)
(umask 077 && echo "$CAUSU_PASSWORD" | "$usercfg" "$run_dir/user.cfg" "$VONEL_SECOND_USER" >/dev/null)

vonel_say "starting $server (Ctrl+C stops it)"
cd "$run_dir"
exec "$server"
