#!/usr/bin/env bash
# Builds the driver and runs it on the bundled example.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja
if [ -f "$root/tools/zolm-opt/CMakeLists.txt" ]; then
  cmake --build "$build" -j "$(nproc)" --target zolm-opt
  "$build/tools/zolm-opt/zolm-opt" "$root/examples/vector.zir" --canonicalize
else
  cmake --build "$build" -j "$(nproc)" --target ir-demo
  "$build/examples/ir-demo/ir-demo"
fi
