#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (ctest), then the content check and a headless smoke run.
#   scripts/test.sh [--preset debug|asan|release] [--werror]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=debug
werror=OFF
while [ $# -gt 0 ]; do
  case "$1" in
    --preset) preset="$2"; shift 2 ;;
    --werror) werror=ON; shift ;;
    *) echo "usage: scripts/test.sh [--preset debug|asan|release] [--werror]" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
jobs=$(nproc)
cmake --preset "$preset" -DKORVANE_WERROR="$werror" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"

korvane="build/$preset/app/korvane"
if [ -f content/project.json ]; then
  "$korvane" validate --content content
fi
smoke=$(mktemp -d)
trap 'rm -rf "$smoke"' EXIT
"$korvane" run --seconds 10 --save-dir "$smoke" --content content --quiet
