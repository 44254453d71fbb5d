#!/usr/bin/env bash
# Builds the fuzz build and runs every fuzz target for SECONDS seconds
# (default 30), all at once, each from its seed corpus plus what earlier runs
# of this build found. Fails when any target reports a crash, a hang, a leak
# or a sanitizer finding; the input that did it is left under
# build-fuzz/artifacts/. Inputs never reach the terminal: a CNF may name
# "../../dev/stdin" as a cel file.
#
#   fuzz/run.sh [SECONDS] [TARGET...]      (targets without "fuzz_", e.g. cnf cel)
set -euo pipefail

seconds=${1:-30}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PUPALO_FUZZ_BUILD:-$root/build-fuzz}

# PUPALO_WERROR=ON (as `make test` sets it) builds with warnings as errors;
# left unset, the build keeps what it was configured with.
werror=${PUPALO_WERROR:+-DPUPALO_WERROR=$PUPALO_WERROR}
if [ ! -f "$build/build.ninja" ] || [ -n "$werror" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DPUPALO_FUZZ=ON \
    -DPUPALO_TESTS=OFF -DPUPALO_BENCH=OFF $werror >/dev/null
fi
if ! cmake --build "$build" --target fuzz_all >"$build/fuzz-build.log" 2>&1; then
  tail -30 "$build/fuzz-build.log"
  echo "fuzz build failed" >&2
  exit 1
fi

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in "$root"/fuzz/fuzz_*.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n#fuzz_}")
  done
fi

mkdir -p "$build/artifacts" "$build/logs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  seeds="$root/fuzz/corpus/$t"
  [ -d "$seeds" ] || seeds=""
  case $t in
    set | save) dict=cnf ;;
    cel | palette) dict=kiss ;;
    *) dict=$t ;;
  esac
  dict="$root/fuzz/dict/$dict.dict"
  if [ -f "$dict" ]; then dict="-dict=$dict"; else dict=""; fi
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" $dict \
    "$build/corpus/$t" $seeds </dev/null >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo '?')
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo '?')
  printf '%-10s %-7s %10s runs %8s exec/s\n' "$t" "$result" "$runs" "$rate"
  if [ "$result" = FAILED ]; then
    grep -E 'ERROR:|SUMMARY:|runtime error|Test unit written' "$build/logs/$t.log" | head -5 || true
  fi
done
exit $status
