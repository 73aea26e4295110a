#!/usr/bin/env bash
# Installs what the program needs, builds the program alone (no tests, no benchmarks) and
# starts it. The build's output goes to build/build-program.log; only a failure shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Installing the Debian packages the program needs ..."
bash scripts/install-deps.sh
mkdir -p build
log=build/build-program.log
echo "Building the program werkolog (the first build takes several minutes; log: $log) ..."
if ! bash scripts/build.sh werkolog >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "The build failed; the whole log is in $log." >&2
  exit 1
fi
echo "Starting build/src/app/werkolog"
exec ./build/src/app/werkolog "$@"
