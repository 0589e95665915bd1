#!/usr/bin/env bash
# The include check on small source trees: each case writes a few files (one
# "path: included header" a line), runs the check and expects it to pass or to
# fail naming the offending file.
set -uo pipefail
check="$(dirname "$0")/../../scripts/check-includes.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# case name | expected (pass, or the file the check must name) | files
cases=(
  "layered|pass|records/a.cpp: core/b.h;deals/d.cpp: records/a.h;deals/d.cpp: deals/calc/c.h;records/r.cpp: deals/calc/c.h;shell/s.cpp: repair/e.h;server/v.cpp: platform/p.h"
  "a lower folder includes a higher one|records/a.cpp|records/a.cpp: deals/d.h"
  "a cycle between two folders|inventory/i.cpp|deals/d.cpp: inventory/i.h;inventory/i.cpp: deals/d.h"
  "the calculations include a deal screen|deals/calc/c.cpp|deals/calc/c.cpp: deals/dealedit.h;deals/dealedit.cpp: deals/calc/c.h"
  "two folders of one layer|core/a.cpp|core/a.cpp: server/s.h"
  "platform includes core|platform/p.cpp|platform/p.cpp: core/lmbas.h"
  "core includes a screen|core/a.h|core/a.h: shell/screens.h"
  "repair includes the shell|repair/r.cpp|repair/r.cpp: shell/browse.h"
  "a folder without a layer|extra/x.cpp|extra/x.cpp: core/lmbas.h"
  "a header of a folder without a layer|core/a.cpp|core/a.cpp: extra/x.h"
  "spaced directive|accounts/a.cpp|accounts/a.cpp:  #  include   \"shell/s.h\""
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name expected files <<< "$entry"
  rm -rf "$work/src"
  mkdir -p "$work/src"
  IFS=';' read -ra lines <<< "$files"
  for line in "${lines[@]}"; do
    file="${line%%:*}"
    header="${line#*: }"
    mkdir -p "$work/src/$(dirname "$file")"
    case "$header" in
      *include*) printf '%s\n' "$header" >> "$work/src/$file" ;;
      *) printf '#include "%s"\n' "$header" >> "$work/src/$file" ;;
    esac
  done
  output="$(bash "$check" "$work/src" 2>&1)"
  status=$?
  if [ "$expected" = pass ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAILED: $name: expected to pass, got: $output"
      failed=1
    fi
  elif [ "$status" -eq 0 ] || ! grep -q "include check: $expected " <<< "$output"; then
    echo "FAILED: $name: expected a fault naming $expected, got (status $status): $output"
    failed=1
  fi
done

[ "$failed" -eq 0 ] && echo "include check cases: all passed"
exit "$failed"
