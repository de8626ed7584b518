#!/usr/bin/env bash
# Builds the libFuzzer programs with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder, and runs one target
# (or all of them, one after the other) for a bounded time on a copy of its
# seed corpus plus the kept regression inputs. Any crash, sanitizer report or
# broken invariant fails the run; the input is left in
# <build>/artifacts/<target>/ to be kept in fuzz/regressions/<target>/.
#
#   scripts/fuzz.sh TARGET|all [SECONDS]     (default 30 s per target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MOX_FUZZ_BUILD_DIR:-$root/build-fuzz}"
all_targets=(message_reader message_rules merge_fields html_to_plain pop3_replies smtp_replies win1251 workbook delimited_text)

which="${1:-}"
seconds="${2:-30}"
if [ -z "$which" ]; then
  echo "usage: $0 TARGET|all [SECONDS]   targets: ${all_targets[*]}" >&2
  exit 2
fi
if [ "$which" = all ]; then
  targets=("${all_targets[@]}")
else
  [[ " ${all_targets[*]} " == *" $which "* ]] || { echo "unknown target: $which" >&2; exit 2; }
  targets=("$which")
fi
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: scripts/install-deps.sh --for-tests installs clang and libclang-rt-14-dev" >&2
  exit 1
fi

# Every library the targets link is instrumented too, for coverage and for
# the sanitizers; only the programs themselves link libFuzzer's main.
sanitize="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOX_BUILD_FUZZ=ON -DMOX_BUILD_TESTS=OFF -DMOX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$sanitize" "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j"${MOX_FUZZ_JOBS:-2}" --target "${targets[@]/#/fuzz_}"

# GLib's slice allocator would hide heap faults from AddressSanitizer.
export G_SLICE=always-malloc
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
for t in "${targets[@]}"; do
  # New inputs go to the copy, so the repository stays as it is.
  mkdir -p "$work/$t" "$build/artifacts/$t" "$build/logs"
  cp -r "$root/fuzz/corpus/$t/." "$work/$t/"
  kept=()
  [ -d "$root/fuzz/regressions/$t" ] && kept=("$root/fuzz/regressions/$t")
  log="$build/logs/$t.log"
  echo "== fuzz_$t for ${seconds}s (log: $log)"
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" "$work/$t" "${kept[@]}" >"$log" 2>&1; then
    grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$log" | tail -1 || true
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  else
    failed+=("$t")
    echo "fuzz_$t FAILED:" >&2
    grep -E -A30 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|fuzz invariant broken|deadly signal' "$log" | head -60 >&2 || tail -40 "$log" >&2
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
