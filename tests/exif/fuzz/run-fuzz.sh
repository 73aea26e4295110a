#!/usr/bin/env bash
# Builds the Exif reader's libFuzzer target with clang and runs it.
# Not part of the normal build or CI.
#   tests/exif/fuzz/run-fuzz.sh [seconds] [target]
# seconds defaults to 300; target is fuzz_exif (files) or fuzz_exif_value (texts).
# Findings land in tests/exif/fuzz/out/; copy small ones to tests/data/exif/.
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

srcs=()
for f in "$root"/src/photos/exif/*.cpp; do
  case "$f" in *exifqt.cpp) ;; *) srcs+=("$f") ;; esac
done
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$here/$target.cpp" "${srcs[@]}" -o "$work/$target"

cd "$work"
"./$target" -max_total_time="$secs" -max_len=70000 -timeout=5 -rss_limit_mb=2048 \
  -artifact_prefix="$work/$target-" "$corpus"
