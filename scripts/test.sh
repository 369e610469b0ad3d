#!/usr/bin/env bash
# Sets up everything (scripts/setup.sh) and runs every test with CTest; builds the
# project with clang's lock analysis (build-tsa/: every field a lock guards is only
# touched under it); then the three sanitizer passes (all skipped with
# VONEL_SKIP_SANITIZE=1), each of which keeps a seeded fault it must find, so that a pass
# that stops finding anything fails:
#   - the fuzz targets of fuzz/ for a bounded time each (scripts/fuzz.sh; clang,
#     build-fuzz/); the planted crash must be found;
#   - the tests labelled tsan (the link's, the pool's, the terminal machines') on a build
#     with ThreadSanitizer (clang, build-tsan/); the seeded data race must be reported;
#   - every test again on a build with AddressSanitizer and UndefinedBehaviorSanitizer
#     (build-asan/), the first report of either ending the program; the seeded undefined
#     behaviour must be reported.
#
#   scripts/test.sh [ctest arguments...]      e.g. scripts/test.sh -R pool
#
# Exports the environment that the database tests read (tests/support/pg_fixture.h):
#   VONEL_PG_ADMIN            libpq conninfo of the superuser over the socket (dbname=postgres)
#   VONEL_PG_HOST, VONEL_PG_PORT   TCP address of the cluster
#   VONEL_PG_MAIN_USER, VONEL_PG_MAIN_PASSWORD       main account (NODAR)
#   VONEL_PG_SECOND_USER, VONEL_PG_SECOND_PASSWORD   second account (CAUSU)
#   VONEL_PG_TEMPLATE         template database the tests copy
#   VONEL_BUILD_DIR           absolute path of the build folder
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

"$VONEL_REPO/scripts/setup.sh"
vonel_load_secrets

VONEL_PG_ADMIN="$(vonel_admin_conninfo postgres)"
export VONEL_PG_ADMIN
export VONEL_PG_HOST=127.0.0.1
export VONEL_PG_PORT="$VONEL_PGPORT"
export VONEL_PG_MAIN_USER="$VONEL_MAIN_USER"
export VONEL_PG_MAIN_PASSWORD="$NODAR_PASSWORD"
export VONEL_PG_SECOND_USER="$VONEL_SECOND_USER"
export VONEL_PG_SECOND_PASSWORD="$CAUSU_PASSWORD"
export VONEL_PG_TEMPLATE="$VONEL_TEMPLATE_DB"
VONEL_BUILD_DIR="$(cd "$VONEL_BUILD_DIR" && pwd)"
export VONEL_BUILD_DIR

# Scratch databases (vt_<pid>_...) left behind by test programs that died before their
# clean-up; those of programs still running (another test run) are left alone.
leftovers="$(vonel_psql postgres -At <<<"SELECT datname FROM pg_database WHERE datname ~ '^vt_[0-9]+_'")"
for db in $leftovers; do
  pid="${db#vt_}"
  pid="${pid%%_*}"
  [[ -d "/proc/$pid" ]] || vonel_psql postgres -v db="$db" <<<"DROP DATABASE IF EXISTS :\"db\" WITH (FORCE)"
done

jobs="$(nproc)"
((jobs >= 2)) || jobs=2
vonel_say "running tests (-j$jobs)"
ctest --test-dir "$VONEL_BUILD_DIR" --output-on-failure -j"$jobs" "$@"

# The lock analysis: clang with -Wthread-safety refuses to build code that touches a field
# marked GUARDED_BY(mu) without holding mu (platform/thread_annotations.h).
tsa_dir="$VONEL_BUILD_DIR-tsa"
vonel_say "building with clang's lock analysis in $tsa_dir"
generator=()
[[ -f "$tsa_dir/CMakeCache.txt" ]] || generator=(-G Ninja)
mkdir -p "$tsa_dir"
if ! { CC=clang CXX=clang++ cmake -S "$VONEL_REPO" -B "$tsa_dir" "${generator[@]}" \
    -DVONEL_THREAD_SAFETY=ON -DCMAKE_BUILD_TYPE=Debug &&
    cmake --build "$tsa_dir" -j"$(nproc)" --target Vonel ServVonel ServicoKVR Keyward usercfg nodar-sim; } \
    >"$tsa_dir/tsa-build.log" 2>&1; then
  grep -E 'error|warning' "$tsa_dir/tsa-build.log" | head -n 40
  vonel_die "the lock analysis failed (whole log: $tsa_dir/tsa-build.log)"
fi

[[ "${VONEL_SKIP_SANITIZE:-0}" == 1 ]] && exit 0

# The parsers of what terminals send, fuzzed for a bounded time each.
"$VONEL_REPO/scripts/fuzz.sh"

# The link, pool and machine tests on a build with ThreadSanitizer: only those programs
# are built. The first report ends the test that meets it.
tsan_dir="$VONEL_BUILD_DIR-tsan"
vonel_say "building the tsan tests with ThreadSanitizer in $tsan_dir"
generator=()
[[ -f "$tsan_dir/CMakeCache.txt" ]] || generator=(-G Ninja)
mkdir -p "$tsan_dir"
if ! { CC=clang CXX=clang++ cmake -S "$VONEL_REPO" -B "$tsan_dir" "${generator[@]}" \
  -DVONEL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
  cmake --build "$tsan_dir" -j"$(nproc)" --target platform_tests link_tests link_socket_tests \
    db_pool_tests terminal_machine_tests terminal_action_tests terminal_admission_tests \
    seeded_data_race; } >"$tsan_dir/tsan-build.log" 2>&1; then
  tail -n 40 "$tsan_dir/tsan-build.log"
  vonel_die "the ThreadSanitizer build failed (whole log: $tsan_dir/tsan-build.log)"
fi
vonel_say "running the tsan tests with ThreadSanitizer (-j$jobs)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 VONEL_BUILD_DIR="$tsan_dir" \
  ctest --test-dir "$tsan_dir" -L tsan --output-on-failure -j"$jobs" "$@"

# The same tests again on a build with AddressSanitizer and UndefinedBehaviorSanitizer, which
# catch memory and undefined-behaviour faults that pass unnoticed in the normal build. The
# first undefined-behaviour report ends the program (built without recovery, and
# halt_on_error), so that the test fails and shows it.
asan_dir="$VONEL_BUILD_DIR-asan"
vonel_say "building with sanitizers in $asan_dir"
generator=()
[[ -f "$asan_dir/CMakeCache.txt" ]] || generator=(-G Ninja)
mkdir -p "$asan_dir"
if ! { cmake -S "$VONEL_REPO" -B "$asan_dir" "${generator[@]}" -DVONEL_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=Debug && cmake --build "$asan_dir" -j"$(nproc)"; } \
  >"$asan_dir/sanitize-build.log" 2>&1; then
  tail -n 40 "$asan_dir/sanitize-build.log"
  vonel_die "the sanitizer build failed (whole log: $asan_dir/sanitize-build.log)"
fi
vonel_say "running tests with sanitizers (-j$jobs)"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 VONEL_BUILD_DIR="$asan_dir" \
  ctest --test-dir "$asan_dir" --output-on-failure -j"$jobs" "$@"
