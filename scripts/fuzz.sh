#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (every library instrumented) and runs
# each for N seconds (default 60), seeded with the cases of test/ir.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
"$root/scripts/setup-deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DZOLM_BUILD_FUZZERS=ON -DZOLM_BUILD_BENCHMARKS=OFF >/dev/null

# The seed corpus: each `// -----` case of every IR test as its own input.
seeds="$build/fuzz-seeds/text"
rm -rf "$seeds"
mkdir -p "$seeds"
find "$root/test/ir" -name '*.zir' -print0 | sort -z | while IFS= read -r -d '' file; do
  base="$(echo "${file#"$root/test/ir/"}" | tr '/' '_')"
  awk -v out="$seeds/$base" '
    BEGIN { n = 0; f = out "." n }
    /^[ \t]*\/\/ -----/ { close(f); n++; f = out "." n; next }
    { print > f }' "$file"
done

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# run_fuzzer TARGET SEED_DIR: fuzzes for the given seconds in a scratch corpus. The seed is fixed (FUZZ_SEED
# overrides it) so that a run is a prefix of the same mutation sequence on any machine: what CI finds, a
# longer local run with the same seed finds too.
run_fuzzer() {
  local target="$1" seed_dir="$2"
  cmake --build "$build" -j "$(nproc)" --target "$target"
  local exe
  exe="$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n1)"
  local corpus="$build/fuzz-corpus/$target"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  echo "fuzzing $target for ${seconds}s"
  "$exe" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 "$corpus" "$seed_dir"
}

run_fuzzer zolm-parse-fuzzer "$seeds"
# Canonicalization of whatever parses and verifies must verify again.
run_fuzzer zolm-canonicalize-fuzzer "$seeds"

# The bytecode reader, seeded with the bytecode of every IR test case that round-trips.
rm -rf "$build/fuzz-seeds/bytecode"
cmake --build "$build" -j "$(nproc)" --target bytecode-roundtrip-corpus
"$(find "$build/test" -type f -name bytecode-roundtrip-corpus -perm -u+x | head -n1)" \
  --seeds "$build/fuzz-seeds/bytecode" "$root/test/ir" >/dev/null || true
run_fuzzer zolm-bytecode-fuzzer "$build/fuzz-seeds/bytecode"
