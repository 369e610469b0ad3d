#!/usr/bin/env bash
# The benchmark: the server against a database of a site's size, and the same work done
# by pgbench straight on the database, so that what the server adds shows. As root:
#
#   scripts/bench.sh [--closed N[,N...]] [--nconbd C] [--rate R] [--duration S] [--tiny]
#                    [--people P] [--terminals T] [--passages X] [--keep-cluster]
#
# It runs its own PostgreSQL 15 cluster (apart from the project's shared one, because it
# needs pg_stat_statements loaded at start; $VONEL_STATE/bench, port $VONEL_BENCH_PGPORT,
# default 54375), stopped again at the end unless --keep-cluster. The site database
# (tools/bench/fill_site.sql: P people, default 100,000; T terminals, default 1,000; X
# passages, default a year of 20,000 a day; a million credit uses and finished pending
# items) is built once and kept as a template until the schema or the size changes;
# every run works on a fresh copy of it. Then, each for S seconds (default 60):
#
#   0. the scan check of the tests (tests/schema/site_paths.sql) on this site, and each
#      call of a passage alone, on one session (pgbench, statement latencies);
#   1. closed loop: N terminals present badges back to back to the server, which has C
#      database contexts (NCONBD, default 20); for each N of the list (default 10,50,200):
#   2. pgbench, closed loop, with the calls the server makes for each passage (tools/bench/
#      passagem.sql), on min(N, C) sessions: passages per second of both and their ratio,
#      and the calls per passage and the database's time per call (pg_stat_statements);
#   3. open loop: all T terminals connecting at once (the time they take to be in service
#      and the connections the kernel's listen queue dropped meanwhile are measured), R
#      passages per second (default 200) spread over them: V->Y and W->Z p50, p99, p99.9
#      as the terminals see them;
#   4. pgbench, open loop, at the same rate, the V calls and the W calls as two scripts
#      (tools/bench/v.sql, w.sql) with per-transaction logs: the database's own p50, p99
#      and p99.9 of each;
#   5. idle: all T terminals connected and presenting nothing: the server's CPU and RSS.
#
# Also the server's CPU, RSS and threads and the simulator's own CPU in each run. --tiny
# runs all of it on a small site for a few seconds, to check that it works. The figures
# of the last run stay in $VONEL_STATE/bench/last/ (report.txt and what it came from).
set -euo pipefail

state_root="${VONEL_STATE:-/var/lib/vonel}"
export VONEL_STATE="$state_root/bench"
export VONEL_PGPORT="${VONEL_BENCH_PGPORT:-54375}"
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

people=100000 terminals=1000 passages=7300000 credlog=1000000 historico=1000000
closed=10,50,200 nconbd=20 rate=200 duration=60 keep_cluster=0
while (($#)); do
  case "$1" in
    --closed) closed="$2"; shift ;;
    --nconbd) nconbd="$2"; shift ;;
    --rate) rate="$2"; shift ;;
    --duration) duration="$2"; shift ;;
    --people) people="$2"; shift ;;
    --terminals) terminals="$2"; shift ;;
    --passages) passages="$2"; shift ;;
    --keep-cluster) keep_cluster=1 ;;
    --tiny)
      people=2000 terminals=40 passages=20000 credlog=20000 historico=20000
      closed=2,4 nconbd=2 rate=20 duration=5 ;;
    *) vonel_die "usage: $0 [--closed N[,N...]] [--nconbd C] [--rate R] [--duration S] [--tiny] [--people P] [--terminals T] [--passages X] [--keep-cluster]" ;;
  esac
  shift
done
for v in people terminals passages nconbd rate duration; do
  [[ "${!v}" =~ ^[0-9]+$ && "${!v}" -gt 0 ]] || vonel_die "--$v must be a positive whole number"
done
((terminals <= 1000)) || vonel_die "the server serves at most 1000 terminals"
IFS=, read -r -a closed_list <<<"$closed"
for n in "${closed_list[@]}"; do
  [[ "$n" =~ ^[0-9]+$ && "$n" -gt 0 ]] || vonel_die "--closed takes positive whole numbers, comma-separated"
  ((n <= terminals)) || vonel_die "--closed cannot exceed the site's $terminals terminals"
done
[[ $EUID -eq 0 ]] || vonel_die "run as root (the benchmark's cluster runs as the postgres user)"

build="$VONEL_BUILD_DIR"
vonel="$build/server/Vonel" sim="$build/tools/nodar-sim/nodar-sim" usercfg="$build/tools/usercfg/usercfg"
if [[ ! -x "$vonel" || ! -x "$sim" || ! -x "$usercfg" ]]; then
  vonel_say "building in $build"
  cmake --build "$build" -j2 >/dev/null
fi
pgbench="$VONEL_PGBIN/pgbench"
bench_dir="$VONEL_REPO/tools/bench"
last="$VONEL_STATE/last"
rm -rf "$last"
mkdir -p "$last/run"
chmod 700 "$last"

server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if ((!keep_cluster)); then
    "$VONEL_REPO/scripts/cluster.sh" stop || true
  fi
}
trap cleanup EXIT

# ---- The cluster, with pg_stat_statements.
"$VONEL_REPO/scripts/cluster.sh" start
conf="$VONEL_PGDATA/postgresql.conf"
grep -q "^include_if_exists 'bench.conf'" "$conf" ||
  echo "include_if_exists 'bench.conf'" >>"$conf"
install -o postgres -g postgres -m 600 /dev/stdin "$VONEL_PGDATA/bench.conf" <<'CONF'
# Written by scripts/bench.sh.
shared_preload_libraries = 'pg_stat_statements'
pg_stat_statements.track = top
max_connections = 1200
shared_buffers = '1GB'
CONF
if [[ "$(vonel_psql postgres -At -c 'SHOW shared_preload_libraries')" != *pg_stat_statements* ]]; then
  vonel_say "restarting the benchmark's cluster with pg_stat_statements"
  vonel_as_postgres "$VONEL_PGBIN/pg_ctl" -D "$VONEL_PGDATA" -m fast -w -t 60 -l "$VONEL_PGLOG" restart >/dev/null
fi
vonel_load_secrets

# ---- The site, built once per schema and size.
site=vonel_bench_site
fingerprint="site $( (cd "$VONEL_REPO" && find schema tools/bench/fill_site.sql -type f -print0 |
  LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)) $people $terminals $passages $credlog $historico"
current="$(vonel_psql postgres -At -v db="$site" <<<"SELECT shobj_description(oid, 'pg_database')
  FROM pg_database WHERE datname = :'db'")"
if [[ "$current" != "$fingerprint" ]]; then
  vonel_say "building the site ($people people, $terminals terminals, $passages passages; takes a while)"
  start_s=$SECONDS
  "$VONEL_REPO/schema/load.sh" "${site}_new" >/dev/null
  vonel_psql "${site}_new" -v pessoas="$people" -v terminais="$terminals" -v passagens="$passages" \
    -v credlog="$credlog" -v historico="$historico" -f "$bench_dir/fill_site.sql"
  # Nothing pending: the server's command machinery stays out of the passages' way.
  vonel_psql "${site}_new" <<'SQL'
UPDATE pend_on003 SET status = '0' WHERE status = '1';
UPDATE pend_on004 SET status = '0' WHERE status = '1';
UPDATE pend_on005 SET status = '0' WHERE status = '1';
UPDATE dig_carga SET status = '0' WHERE status = '1';
VACUUM (ANALYZE);
SQL
  vonel_psql postgres -v db="$site" -v fp="$fingerprint" <<'SQL'
SELECT format('DROP DATABASE IF EXISTS %I WITH (FORCE)', :'db') \gexec
SELECT format('ALTER DATABASE %I RENAME TO %I', :'db' || '_new', :'db') \gexec
SELECT format('COMMENT ON DATABASE %I IS %L', :'db', :'fp') \gexec
SQL
  vonel_say "site built in $((SECONDS - start_s)) s"
fi
db=vonel_bench
vonel_psql postgres -v db="$db" -v site="$site" <<'SQL'
SELECT format('DROP DATABASE IF EXISTS %I WITH (FORCE)', :'db') \gexec
SELECT format('CREATE DATABASE %I TEMPLATE %I', :'db', :'site') \gexec
SQL
vonel_psql "$db" -c 'CREATE EXTENSION IF NOT EXISTS pg_stat_statements'
# The terminals' dates as after their first passage of the day: the lookup writes a
# terminal's date once a day, which is not what a passage costs.
vonel_psql "$db" -c 'INSERT INTO terminal_dia (end_ip, dia) SELECT end_ip, current_date FROM terminal
  ON CONFLICT ON CONSTRAINT terminal_dia_pkey DO UPDATE SET dia = EXCLUDED.dia'
size="$(vonel_psql "$db" -At -c "SELECT pg_size_pretty(pg_database_size(current_database()))")"

# ---- The server.
# A free port for the terminals (never the demo server's 1365).
port=""
for candidate in $(shuf -i 20000-40000 -n 50); do
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port="$candidate"
    break
  fi
done
[[ -n "$port" ]] || vonel_die "no free port found for the server"
run="$last/run"
printf '%s\r\n' "ACESSO=postgresql://127.0.0.1:$VONEL_PGPORT/$db" "DATABASE=VONEL" "USUARIO=NODAR" \
  "CAUSU=CAUSU" "PORTA=$port" "NNODARS=$terminals" "NCONBD=$nconbd" "NSEMAF=20" "TEMPOSEMAF=0" \
  >"$run/Param.txt"
printf '%s\n' "$NODAR_PASSWORD" | "$usercfg" "$run/user.cfg" NODAR >/dev/null
printf '%s\n' "$CAUSU_PASSWORD" | "$usercfg" "$run/user.cfg" CAUSU >/dev/null
(cd "$run" && exec "$vonel" --background >"$last/server.out" 2>&1) &
server_pid=$!
for ((i = 0; i < 200; i++)); do
  grep -qs "===== Vonel" "$run"/MensVonel*.log && break
  kill -0 "$server_pid" 2>/dev/null || vonel_die "the server ended at start-up (see $last/server.out)"
  sleep 0.1
done

# The server's CPU time in seconds (user + system), and its RSS (kB) and threads.
server_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15) / hz }' "/proc/$server_pid/stat"; }
server_mem() { awk '/^VmRSS/ { r = $2 } /^Threads/ { t = $2 } END { print r, t }' "/proc/$server_pid/status"; }
# Samples the server's RSS and threads every second into $1 while it runs.
sample_server() {
  while kill -0 "$server_pid" 2>/dev/null; do server_mem; sleep 1; done >"$1"
}

# Before each run: the statistics emptied, and a checkpoint, so that none falls in the run
# because of the one before.
stmts_reset() { vonel_psql "$db" -At -c 'SELECT pg_stat_statements_reset()' -c 'CHECKPOINT' >/dev/null; }
# The catalogue calls as pg_stat_statements saw them: function, calls, mean ms.
stmts_save() {
  vonel_psql "$db" -At -F ' ' >"$1" <<'SQL'
SELECT substring(query FROM '(sql[a-z0-9_]+|p_gerdigital2)\s*\('), sum(calls),
       round((sum(total_exec_time) / sum(calls))::numeric, 3)
  FROM pg_stat_statements WHERE query ~ '(sql[a-z0-9_]+|p_gerdigital2)\s*\('
 GROUP BY 1 ORDER BY 1
SQL
}
value() { sed -n "s/^$1=//p" "$2"; }
pgbench_() {
  PGPASSWORD="$NODAR_PASSWORD" "$pgbench" -h 127.0.0.1 -p "$VONEL_PGPORT" -U NODAR -n -M prepared \
    -D pessoas="$people" -D terminais="$terminals" "$@" "$db"
}

# ---- 0. The scan check of the tests on this site (it rolls back what it does); each call
# alone: one pgbench session, the statement latencies (round trip included).
vonel_say "0/4 scan check on the site; one session: each call of a passage alone"
if vonel_psql "$db" -f "$VONEL_REPO/tests/schema/site_paths.sql" >"$last/scan_check.txt" 2>&1; then
  scan_check="no table of the site read whole on the paths of a badge, a command and the scanner"
else
  scan_check="FAILED: $(grep -o 'tables read whole.*' "$last/scan_check.txt")"
fi
stmts_reset
pgbench_ -c 1 -j 1 -T "$((duration < 10 ? duration : 10))" -r -f "$bench_dir/passagem.sql" \
  >"$last/pgbench_single.txt"

# The kernel's count of connections dropped because a listen queue was full (system-wide;
# nothing else on this machine listens under such a load).
listen_drops() { awk '/^TcpExt:/ { if (!h) { for (i = 1; i <= NF; i++) n[$i] = i; h = 1 } else print $n["ListenDrops"] }' /proc/net/netstat; }

# ---- 1 and 2. Closed loop, for each N: the server, then pgbench on as many sessions as
# the server has database contexts for N terminals.
for n in "${closed_list[@]}"; do
  sessions=$((n < nconbd ? n : nconbd))
  vonel_say "1/5 server, closed loop: $n terminals for $duration s"
  stmts_reset
  sample_server "$last/closed_$n.mem" &
  sampler=$!
  cpu0="$(server_cpu)"
  "$sim" --load closed --count "$n" --duration "$duration" --people "$people" --port "$port" \
    >"$last/closed_$n.txt" || true
  cpu1="$(server_cpu)"
  kill "$sampler" 2>/dev/null || true
  echo "$cpu0 $cpu1" >"$last/closed_$n.cpu"
  stmts_save "$last/closed_$n.stmts"

  vonel_say "2/5 pgbench, closed loop: $sessions sessions for $duration s"
  stmts_reset
  pgbench_ -c "$sessions" -j "$sessions" -T "$duration" -f "$bench_dir/passagem.sql" >"$last/pgbench_closed_$n.txt"
  stmts_save "$last/pgbench_closed_$n.stmts"
done

# ---- 3. The server, open loop over every terminal, all connecting at once.
vonel_say "3/5 server, open loop: $terminals terminals connecting at once, $rate passages/s for $duration s"
stmts_reset
sample_server "$last/open.mem" &
sampler=$!
drops0="$(listen_drops)"
cpu2="$(server_cpu)"
"$sim" --load open --count "$terminals" --starting "$terminals" --rate "$rate" --duration "$duration" \
  --people "$people" --port "$port" >"$last/open.txt" || true
cpu3="$(server_cpu)"
drops1="$(listen_drops)"
kill "$sampler" 2>/dev/null || true
stmts_save "$last/open.stmts"

# ---- 4. pgbench, open loop at the same rate: V and W as two scripts.
open_sessions=$((terminals < nconbd ? terminals : nconbd))
vonel_say "4/5 pgbench, open loop: $rate V and $rate W per second for $duration s"
mkdir -p "$last/pgbench_log"
(cd "$last/pgbench_log" && pgbench_ -c "$open_sessions" -j "$open_sessions" -T "$duration" -R $((2 * rate)) \
  -f "$bench_dir/v.sql@1" -f "$bench_dir/w.sql@1" --log --log-prefix=tx >"$last/pgbench_open.txt")

# ---- 5. Idle: every terminal connected, nothing presented; the server measured only once
# all are in service.
vonel_say "5/5 server, idle: $terminals terminals for $duration s"
idle_out="$last/idle.txt"
"$sim" --load idle --count "$terminals" --starting "$terminals" --duration "$duration" \
  --people "$people" --port "$port" >"$idle_out" &
idle_pid=$!
until grep -qs '^ready=1' "$idle_out" || ! kill -0 "$idle_pid" 2>/dev/null; do sleep 0.05; done
cpu4="$(server_cpu)"
t4=$SECONDS
sample_server "$last/idle.mem" &
sampler=$!
wait "$idle_pid" 2>/dev/null || true
cpu5="$(server_cpu)"
t5=$SECONDS
kill "$sampler" 2>/dev/null || true

kill -TERM "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""

# ---- The report.
# p50 p99 p99.9 in microseconds of script $1 (0 V, 1 W) in the per-transaction logs; with
# a rate, pgbench counts each transaction's time from when it was due.
pg_percentiles() {
  awk -v s="$1" '$4 == s { print $3 }' "$last"/pgbench_log/tx.* | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "- - -"; exit }
      i50 = int(NR * 0.5) + 1; i99 = int(NR * 0.99) + 1; i999 = int(NR * 0.999) + 1
      if (i50 > NR) i50 = NR; if (i99 > NR) i99 = NR; if (i999 > NR) i999 = NR
      print v[i50], v[i99], v[i999] }'
}
ms() { awk -v us="$1" 'BEGIN { if (us == "-") print "-"; else printf "%.2f", us / 1000 }'; }
max_mem() { awk '$1 > r { r = $1 } $2 > t { t = $2 } END { printf "%d MB RSS, %d threads", r / 1024, t }' "$1"; }

read -r pv50 pv99 pv999 <<<"$(pg_percentiles 0)"
read -r pw50 pw99 pw999 <<<"$(pg_percentiles 1)"
{
  echo "Benchmark of $(date '+%Y-%m-%d %H:%M') on $(nproc) CPUs ($(lscpu | sed -n 's/^Model name: *//p' | head -n 1)), $(free -g | awk '/^Mem:/ { print $2 }') GB"
  echo "site: $people people, $terminals terminals, $passages passages, $credlog credit uses, $historico finished pending items ($size)"
  echo "server: NCONBD $nconbd, NSEMAF 20, TEMPOSEMAF 0; $duration s per run"
  echo "commit: $(cd "$VONEL_REPO" && git describe --always --dirty 2>/dev/null || echo unknown)"
  echo
  echo "scan check (tests/schema/site_paths.sql): $scan_check"
  echo "each call of a passage alone (one session, ms with the round trip):"
  awk '/SELECT \* FROM sql/ { match($0, /sql[a-z0-9_]+/); printf "    %-28s %s ms\n", substr($0, RSTART, RLENGTH), $1 }' \
    "$last/pgbench_single.txt"
  echo
  for n in "${closed_list[@]}"; do
    sessions=$((n < nconbd ? n : nconbd))
    srv="$(value passages_per_s "$last/closed_$n.txt")"
    pgb="$(sed -n 's/^tps = \([0-9.]*\) .*/\1/p' "$last/pgbench_closed_$n.txt" | head -n 1 | awk '{ printf "%.1f", $1 }')"
    srv_n="$(value passages "$last/closed_$n.txt")"
    pgb_n="$(sed -n 's/^number of transactions actually processed: \([0-9]*\).*/\1/p' "$last/pgbench_closed_$n.txt")"
    read -r c0 c1 <"$last/closed_$n.cpu"
    echo "closed loop, $n terminals / pgbench on $sessions sessions:"
    printf '  passages/s  server %s, pgbench %s, server/pgbench %s\n' "$srv" "$pgb" \
      "$(awk -v a="$srv" -v b="$pgb" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
    printf '  server: %s released of %s passages, %s failed; V->Y p50 %s ms, p99 %s ms; W->Z p50 %s ms, p99 %s ms\n' \
      "$(value released "$last/closed_$n.txt")" "$srv_n" "$(value failed "$last/closed_$n.txt")" \
      "$(ms "$(value v_to_y_p50_us "$last/closed_$n.txt")")" "$(ms "$(value v_to_y_p99_us "$last/closed_$n.txt")")" \
      "$(ms "$(value w_to_z_p50_us "$last/closed_$n.txt")")" "$(ms "$(value w_to_z_p99_us "$last/closed_$n.txt")")"
    printf '  server CPU %.1f s (%.0f%% of one core, %.2f ms per passage), %s; simulator CPU %s s\n' \
      "$(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }')" \
      "$(awk -v a="$c0" -v b="$c1" -v d="$duration" 'BEGIN { print (b - a) * 100 / d }')" \
      "$(awk -v a="$c0" -v b="$c1" -v p="$srv_n" 'BEGIN { if (p > 0) print (b - a) * 1000 / p; else print 0 }')" \
      "$(max_mem "$last/closed_$n.mem")" "$(value sim_cpu_s "$last/closed_$n.txt")"
    echo "  calls per passage and database ms per call (pg_stat_statements):"
    LC_ALL=C join -a 1 -a 2 -e - -o 0,1.2,1.3,2.2,2.3 "$last/closed_$n.stmts" "$last/pgbench_closed_$n.stmts" |
      awk -v ps="$srv_n" -v pt="$pgb_n" '{
        printf "    %-28s server %5s x %6s ms   pgbench %5s x %6s ms\n", $1,
          ($2 == "-" || ps == 0) ? "-" : sprintf("%.2f", $2 / ps), $3,
          ($4 == "-" || pt == 0) ? "-" : sprintf("%.2f", $4 / pt), $5 }'
    echo
  done
  echo "open loop, $rate passages/s over $terminals terminals:"
  printf '  %s of %s terminals in service in %s s, all connecting at once (%s attempts; NSEMAF 20, TEMPOSEMAF 0; the simulator retries after %s ms); connections dropped by full listen queues: %s\n' \
    "$(value in_service "$last/open.txt")" "$terminals" "$(value startup_s "$last/open.txt")" \
    "$(value startup_attempts "$last/open.txt")" "$(value retry_ms "$last/open.txt")" "$((drops1 - drops0))"
  printf '  server: %s passages/s, %s failed\n' "$(value passages_per_s "$last/open.txt")" "$(value failed "$last/open.txt")"
  printf '  V->Y  server p50 %s ms, p99 %s ms, p99.9 %s ms;  database alone p50 %s ms, p99 %s ms, p99.9 %s ms\n' \
    "$(ms "$(value v_to_y_p50_us "$last/open.txt")")" "$(ms "$(value v_to_y_p99_us "$last/open.txt")")" \
    "$(ms "$(value v_to_y_p999_us "$last/open.txt")")" "$(ms "$pv50")" "$(ms "$pv99")" "$(ms "$pv999")"
  printf '  W->Z  server p50 %s ms, p99 %s ms, p99.9 %s ms;  database alone p50 %s ms, p99 %s ms, p99.9 %s ms\n' \
    "$(ms "$(value w_to_z_p50_us "$last/open.txt")")" "$(ms "$(value w_to_z_p99_us "$last/open.txt")")" \
    "$(ms "$(value w_to_z_p999_us "$last/open.txt")")" "$(ms "$pw50")" "$(ms "$pw99")" "$(ms "$pw999")"
  printf '  server CPU %.1f s (%.0f%% of one core), %s; simulator CPU %s s\n' \
    "$(awk -v a="$cpu2" -v b="$cpu3" 'BEGIN { print b - a }')" \
    "$(awk -v a="$cpu2" -v b="$cpu3" -v d="$duration" 'BEGIN { print (b - a) * 100 / d }')" \
    "$(max_mem "$last/open.mem")" "$(value sim_cpu_s "$last/open.txt")"
  echo
  echo "idle, $terminals terminals connected:"
  printf '  %s of %s in service in %s s; server CPU %.2f s in %d s (%.2f%% of one core), %s\n' \
    "$(value in_service "$idle_out")" "$terminals" "$(value startup_s "$idle_out")" \
    "$(awk -v a="$cpu4" -v b="$cpu5" 'BEGIN { print b - a }')" "$((t5 - t4))" \
    "$(awk -v a="$cpu4" -v b="$cpu5" -v d="$((t5 - t4))" 'BEGIN { if (d > 0) print (b - a) * 100 / d; else print 0 }')" \
    "$(max_mem "$last/idle.mem")"
} | tee "$last/report.txt"
