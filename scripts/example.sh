#!/usr/bin/env bash
# Builds the driver and runs it on the bundled example: the vector kernels of examples/vector.zir, printed
# in their canonical form.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" -j "$(nproc)" --target zolm-opt
"$build/tools/zolm-opt/zolm-opt" "$root/examples/vector.zir" --canonicalize
