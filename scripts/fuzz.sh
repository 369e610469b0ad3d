#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in $VONEL_BUILD_DIR-fuzz) and runs each
# for a bounded time from its seed corpus (fuzz/corpus/<target>/); any crash, sanitizer
# report or broken invariant fails the run and is kept in $VONEL_BUILD_DIR-fuzz/findings/.
# Then the seeded fault: planted_crash_fuzzer must be found to crash, or the fuzz pass has
# stopped finding anything and the run fails.
#
#   scripts/fuzz.sh                   each target 20 seconds (what scripts/test.sh runs)
#   scripts/fuzz.sh --seconds 3600    each target an hour
#   scripts/fuzz.sh --seconds 600 payload_fuzzer     one target
#
# What a run finds beyond the seeds is kept in $VONEL_BUILD_DIR-fuzz/corpus/<target>/ and
# used again by the next run; the seeds in the repository are not touched
# (build-fuzz/fuzz/make_seeds fuzz/corpus writes them again from the simulated terminal).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

seconds=20
targets=()
while (($#)); do
  case "$1" in
    --seconds)
      seconds="$2"
      shift 2
      ;;
    -*) vonel_die "usage: $0 [--seconds N] [target...]" ;;
    *)
      targets+=("$1")
      shift
      ;;
  esac
done
all=(frame_reader_fuzzer registration_fuzzer payload_fuzzer)
((${#targets[@]})) || targets=("${all[@]}")

fuzz_dir="$VONEL_BUILD_DIR-fuzz"
vonel_say "building the fuzz targets with clang in $fuzz_dir"
generator=()
[[ -f "$fuzz_dir/CMakeCache.txt" ]] || generator=(-G Ninja)
mkdir -p "$fuzz_dir"
if ! { CC=clang CXX=clang++ cmake -S "$VONEL_REPO" -B "$fuzz_dir" "${generator[@]}" \
  -DVONEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
  cmake --build "$fuzz_dir" -j"$(nproc)" --target "${all[@]}" planted_crash_fuzzer; } \
  >"$fuzz_dir/fuzz-build.log" 2>&1; then
  tail -n 40 "$fuzz_dir/fuzz-build.log"
  vonel_die "the fuzz build failed (whole log: $fuzz_dir/fuzz-build.log)"
fi

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$fuzz_dir/findings"
common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1
  -artifact_prefix="$fuzz_dir/findings/")

for target in "${targets[@]}"; do
  corpus="$fuzz_dir/corpus/${target%_fuzzer}"
  mkdir -p "$corpus"
  log="$fuzz_dir/$target.log"
  vonel_say "fuzzing $target for ${seconds}s"
  if ! "$fuzz_dir/fuzz/$target" "${common[@]}" -max_total_time="$seconds" -max_len=4096 \
    "$corpus" "$VONEL_REPO/fuzz/corpus/${target%_fuzzer}" >"$log" 2>&1; then
    tail -n 60 "$log"
    vonel_die "$target found a fault (log: $log; the input is in $fuzz_dir/findings/)"
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | tr '\n' ' '
  echo
done

# The seeded fault must be found. Its findings go to a scratch folder: they are expected.
vonel_say "the seeded fault: planted_crash_fuzzer must crash"
planted="$(mktemp -d)"
log="$fuzz_dir/planted_crash_fuzzer.log"
if "$fuzz_dir/fuzz/planted_crash_fuzzer" -timeout=10 -max_total_time=120 -max_len=4096 \
  -artifact_prefix="$planted/" "$planted" "$VONEL_REPO/fuzz/corpus/planted_crash" >"$log" 2>&1; then
  rm -rf "$planted"
  tail -n 20 "$log"
  vonel_die "planted_crash_fuzzer ran 120 s without finding its planted fault: the fuzz pass finds nothing"
fi
rm -rf "$planted"
if ! grep -q 'ERROR: AddressSanitizer' "$log"; then
  tail -n 40 "$log"
  vonel_die "planted_crash_fuzzer failed, but not on its planted fault (log: $log)"
fi
grep -E '^SUMMARY: AddressSanitizer' "$log" || true
vonel_say "fuzzing done: no finding, and the planted fault was found"
