#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it.
# Not part of the normal build or CI.
#   tests/exif/fuzz/run-fuzz.sh [seconds] [target]
# seconds defaults to 300; target is fuzz_exif (files), fuzz_exif_value (texts),
# fuzz_settings (settings-exchange files), fuzz_completer_xml (the completion lists' exchange
# file), fuzz_search_index (the kept search index), fuzz_ftp_list (FTP folder listings),
# fuzz_cloud_json (the cloud service's JSON answers), fuzz_company_list (imported company
# lists) or fuzz_plain_jpeg (stored photos as a PDF takes them).
# Findings land in tests/exif/fuzz/out/; copy small ones to the target's folder below
# tests/data/ (the normal build replays those of every target but the EXIF ones as tests).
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

# The targets built with the program's libraries: their corpus folder, longest input and longest run (seconds).
case "$target" in
  fuzz_settings) data=settings maxlen=20000 timeout=10 ;;
  fuzz_completer_xml) data=completer maxlen=65536 timeout=5 ;;
  fuzz_search_index) data=searchindex maxlen=16384 timeout=5 ;;
  fuzz_ftp_list) data=ftplist maxlen=8192 timeout=5 ;;
  fuzz_cloud_json) data=cloudjson maxlen=16384 timeout=5 ;;
  fuzz_company_list) data=companylist maxlen=16384 timeout=5 ;;
  fuzz_plain_jpeg) data=plainjpeg maxlen=65536 timeout=5 ;;
  *) data= ;;
esac

if [ -n "$data" ]; then
  # Needs Qt and the program's libraries: a clang build of the project, instrumented.
  cp -n "$root"/tests/data/"$data"/* "$corpus/" 2>/dev/null || true
  build="$work/build-fuzz"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERKOLOG_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$build" -j4 --target "$target"
  cd "$work"
  "$build/tests/exif/$target" -max_total_time="$secs" -max_len="$maxlen" -timeout="$timeout" -rss_limit_mb=2048 \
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
