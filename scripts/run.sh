#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game headless on the bundled content.
#   scripts/run.sh [korvane run options...]   e.g. scripts/run.sh --seconds 30 --trace run.jsonl
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvane
exec build/release/app/korvane run --content content "$@"
