#!/usr/bin/env bash
# The layer fence: a layer may include its own headers and those of layers below it, never one above.
# The line, lowest first, is the add_subdirectory order in CMakeLists.txt. Needs no build.
# tests/<layer>/ stands on its layer, so it obeys the same line; tests, bench and fuzz are programs above them all.
#   scripts/check_layers.sh    exit 1 with one "file:line: ..." per include that points up the line
set -euo pipefail
cd "$(dirname "$0")/.."

layers="platform toolkit game_data services characters world ui state_machine_actions app"

# The build and the fence must agree on the line.
declared=$(sed -n 's/^add_subdirectory(\([a-z_]*\))$/\1/p' CMakeLists.txt | grep -vx -e tests -e bench -e fuzz | paste -sd' ')
if [ "$declared" != "$layers" ]; then
  echo "CMakeLists.txt: layer order is '$declared', the fence expects '$layers'" >&2
  exit 1
fi

sources=()
for layer in $layers; do
  for dir in "$layer" "tests/$layer"; do
    [ -d "$dir" ] && sources+=("$dir")
  done
done

find "${sources[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 awk -v layers="$layers" '
    BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i; bad = 0 }
    FNR == 1 {
      path = FILENAME; sub(/^tests\//, "", path)
      split(path, parts, "/"); own = parts[1]
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      target = $0
      sub(/^[^"]*"/, "", target)
      if (index(target, "/") == 0) next
      sub(/\/.*/, "", target)
      if ((target in rank) && rank[target] > rank[own]) {
        printf "%s:%d: %s includes \"%s/...\", a layer above it\n", FILENAME, FNR, own, target > "/dev/stderr"
        bad = 1
      }
    }
    END {
      if (bad) exit 1
      print "layer fence: every include points down the line"
    }' || exit 1
