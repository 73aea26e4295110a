#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it.
# Not part of the normal build or CI.
#   tests/exif/fuzz/run-fuzz.sh [seconds] [target]
# seconds defaults to 300; target is fuzz_exif (files), fuzz_exif_value (texts) or
# fuzz_settings (settings-exchange files).
# Findings land in tests/exif/fuzz/out/; copy small ones to tests/data/exif/ or
# tests/data/settings/ (the normal build replays tests/data/settings/ as a test).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
secs="${1:-300}"
target="${2:-fuzz_exif}"
work="$here/out"
corpus="$work/corpus-$target"
mkdir -p "$corpus"
if [ "$target" = fuzz_exif ]; then
  cp -n "$root"/tests/data/exif/* "$corpus/" 2>/dev/null || true
fi

if [ "$target" = fuzz_settings ]; then
  # Needs Qt and the program's libraries: a clang build of the project, instrumented.
  cp -n "$root"/tests/data/settings/* "$corpus/" 2>/dev/null || true
  build="$work/build-fuzz"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERKOLOG_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$build" -j4 --target fuzz_settings
  cd "$work"
  "$build/tests/exif/fuzz_settings" -max_total_time="$secs" -max_len=20000 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$target-" "$corpus"
  exit 0
fi

srcs=()
for f in "$root"/src/photos/exif/*.cpp; do
  case "$f" in *exifqt.cpp) ;; *) srcs+=("$f") ;; esac
done
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$here/$target.cpp" "${srcs[@]}" -o "$work/$target"

cd "$work"
"./$target" -max_total_time="$secs" -max_len=70000 -timeout=5 -rss_limit_mb=2048 \
  -artifact_prefix="$work/$target-" "$corpus"
