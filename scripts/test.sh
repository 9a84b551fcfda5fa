#!/usr/bin/env bash
# Builds everything and runs every test.  --sanitize: ASan+UBSan build in build-san/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
extra=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) build="$root/build-san"; extra+=(-DZOLM_SANITIZE=ON -DZOLM_BUILD_BENCHMARKS=OFF) ;;
    *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
  esac
done
"$root/scripts/setup-deps.sh"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}"
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
