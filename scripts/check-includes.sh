#!/usr/bin/env bash
# Keeps the folders of src/ layered, so no include cycle can form between
# them: a file includes headers of its own folder and of the folders in the
# layers below its own, never of its own layer's other folders or of a layer
# above. Core reaches the screens only through core/hooks.h and the hand-overs
# it declares (core/handovers.h, core/lmbas_helpers.h), which the shell
# defines; a screen opens a screen above its own folder the same way. The
# layers are described in docs/architecture.md ("Layers").
# Usage: bash scripts/check-includes.sh [source folder, default src]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

# Lowest first; the folders of one line include none of each other. A
# subfolder named here counts as a folder of its own (deals/calc: the deal
# calculations, which include no screen, are used by the screens of every
# folder).
layers="
platform
core server
deals/calc repair
records
inventory
deals
accounts
shell
"

# One line "file header" for every include of a header in a folder.
includes="$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/[^"]+"' --include='*.h' --include='*.cpp' . \
  | sed -E 's|^\./([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)"$|\1 \2|' | sort -u)"

faults="$(printf '%s\n' "$includes" | awk -v layers="$layers" '
  BEGIN {
    n = split(layers, lines, "\n")
    rank = 0
    for (i = 1; i <= n; i++) {
      if (lines[i] ~ /^[[:space:]]*$/) continue
      rank++
      m = split(lines[i], names, " ")
      for (j = 1; j <= m; j++) layer[names[j]] = rank
    }
  }
  # The folder a path belongs to: the longest layer folder it lies in, else
  # its first component.
  function folder(path,   best, name) {
    best = ""
    for (name in layer)
      if (index(path, name "/") == 1 && length(name) > length(best)) best = name
    if (best == "") { best = path; sub(/\/.*/, "", best) }
    return best
  }
  NF == 2 {
    from = folder($1); to = folder($2)
    if (from == to) next
    if (!(from in layer)) { print $1 " includes " $2 ": src/" from " has no layer in scripts/check-includes.sh"; next }
    if (!(to in layer)) { print $1 " includes " $2 ": src/" to " has no layer in scripts/check-includes.sh"; next }
    if (layer[from] == layer[to])
      print $1 " includes " $2 ": " from " and " to " are beside each other and include none of each other"
    else if (layer[from] < layer[to])
      print $1 " includes " $2 ": " from " is below " to "; reach it through core/hooks.h or a hand-over (core/handovers.h), or move the shared piece down"
  }')"

if [ -n "$faults" ]; then
  printf '%s\n' "$faults" | sed 's/^/include check: /' >&2
  echo "include check: $(printf '%s\n' "$faults" | wc -l) fault(s)" >&2
  exit 1
fi
echo "include check: the folders are layered as documented"
