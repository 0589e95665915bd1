#!/usr/bin/env bash
# Keeps the folders of src/ layered: platform includes nothing above it; core
# includes only core and platform (it reaches the screens through
# core/hooks.h); and no new include cycle appears between folders. The screen
# folders still include each other in the cycles listed below; a change may
# remove one (then delete its line) but never add one.
# Usage: bash scripts/check-includes.sh [source folder, default src]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

# Screen-folder edges that are part of a cycle today.
known_cycle_edges="
accounts deals
accounts inventory
accounts records
accounts shell
deals accounts
deals inventory
deals records
inventory deals
inventory records
inventory shell
records accounts
records deals
records inventory
records shell
repair shell
shell accounts
shell deals
shell inventory
shell records
shell repair
"

faults=0
report() { echo "include check: $*" >&2; faults=$((faults + 1)); }

# One line "from to file" for every include of another folder's header.
edges="$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' --include='*.h' --include='*.cpp' . \
  | sed -E 's|^\./([a-z_]+)/.*:[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+)/$|\1 \2|' \
  | awk '$1 != $2' | sort -u)"
files="$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/[^"]+"' --include='*.h' --include='*.cpp' .)"

layer_faults="$(printf '%s\n' "$files" | awk '
  {
    file = $0; sub(/:.*/, "", file); sub(/^\.\//, "", file)
    header = $0; sub(/^[^"]*"/, "", header); sub(/"$/, "", header)
    from = file; sub(/\/.*/, "", from)
    to = header; sub(/\/.*/, "", to)
    if (from == "platform" && to != "platform")
      print file " includes " header ": platform includes nothing above it"
    else if (from == "core" && to != "core" && to != "platform")
      print file " includes " header ": core reaches the screens only through core/hooks.h"
  }')"
while IFS= read -r fault; do
  [ -n "$fault" ] && report "$fault"
done <<< "$layer_faults"

# An edge is in a cycle when its target folder reaches back to its source.
cyclic="$(printf '%s\n' "$edges" | awk '
  NF == 2 { e[$1, $2] = 1; n[$1] = 1; n[$2] = 1 }
  END {
    for (k in n) for (i in n) for (j in n)
      if ((i, k) in e && (k, j) in e) e[i, j] = 1
    for (i in n) for (j in n)
      if (i != j && (i, j) in e && (j, i) in e) print i, j
  }' | sort -u)"
# Only direct include edges count as the edges of a cycle.
while IFS= read -r pair; do
  [ -n "$pair" ] || continue
  printf '%s\n' "$edges" | grep -qxF "$pair" || continue
  printf '%s\n' "$known_cycle_edges" | grep -qxF "$pair" \
    || report "src/${pair% *} includes src/${pair#* } and is reached back from it: a new include cycle between folders"
done <<< "$cyclic"

if [ "$faults" -gt 0 ]; then
  echo "include check: $faults fault(s)" >&2
  exit 1
fi
echo "include check: the folders are layered as documented"
