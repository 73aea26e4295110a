#!/usr/bin/env bash
# Builds the Exif reader's libFuzzer target with clang and runs it.
# Not part of the normal build or CI.
#   tests/exif/fuzz/run-fuzz.sh [seconds]   (default 300)
# Findings land in tests/exif/fuzz/out/; copy small ones to tests/data/exif/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
secs="${1:-300}"
work="$here/out"
mkdir -p "$work/corpus"
cp -n "$root"/tests/data/exif/* "$work/corpus/" 2>/dev/null || true

srcs=()
for f in "$root"/src/photos/exif/*.cpp; do
  case "$f" in *exifqt.cpp) ;; *) srcs+=("$f") ;; esac
done
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$here/fuzz_exif.cpp" "${srcs[@]}" -o "$work/fuzz_exif"

cd "$work"
./fuzz_exif -max_total_time="$secs" -max_len=70000 -timeout=5 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" corpus
