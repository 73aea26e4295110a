#!/usr/bin/env bash
# Configures and builds into ./build with all cores: the targets named as arguments, or
# everything (program, tests and benchmarks) without any.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "$#" -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
