#!/usr/bin/env bash
# Writes the screens' pictures into docs/screenshots/ and lists them in
# docs/screenshots/README.md: runs the tests under a virtual display with
# LM_SCREENSHOT_DIR set, so each test that calls SaveScreenshot paints its
# screen, filled with the sample company, there. The layout check opens every
# screen of the main menu and adds the windows no other test pictures.
# Usage: bash scripts/screenshots.sh [gtest filter, e.g. '*Screenshot*']
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-*Screenshot*:LayoutCheck.*}"
folder="$PWD/docs/screenshots"
export LM_SCREENSHOT_DIR="$folder"
export QT_QPA_PLATFORM=xcb
mkdir -p "$folder"
index="$folder/.index"
rm -f "$index"
for test in build/tests/test_*; do
  [ -f "$test" ] && [ -x "$test" ] || continue
  LM_TEST_BUILD_DIR="$PWD/build" LOTMARK_CONFIG_DIR="$PWD/build/test-config" \
    LOTMARK_DATA="$PWD/build/test-data" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$test" --gtest_filter="$filter" >/dev/null || true
done

kept="$(mktemp)"
git show HEAD:docs/screenshots/README.md > "$kept" 2>/dev/null || cp "$folder/README.md" "$kept" 2>/dev/null || true

# The list: one line a picture, from what the tests wrote into the index (the
# last test to paint a name wins); pictures no test made are named as such.
{
  echo "# Screenshots"
  echo
  echo "Made by \`bash scripts/screenshots.sh\`: each screen opened on the sample company under a"
  echo "virtual display (1280x1024). One line a picture: the file, the window's title, the test that paints it."
  echo
  echo "| picture | window | made by |"
  echo "|---|---|---|"
  for png in "$folder"/*.png; do
    name="$(basename "$png" .png)"
    line="$( [ -f "$index" ] && awk -F '\t' -v n="$name" '$1 == n { l = $0 } END { print l }' "$index" || true)"
    if [ -n "$line" ]; then
      title="$(printf '%s' "$line" | cut -f2)"
      made="$(printf '%s' "$line" | cut -f3)"
      echo "| [$name.png]($name.png) | ${title:-(untitled)} | \`$made\` |"
    elif [ -f "$kept" ] && grep -q "^| \[$name.png\]" "$kept"; then
      # a picture made by hand (a printed page) keeps the line that says how
      grep "^| \[$name.png\]" "$kept" | tail -1
    else
      echo "| [$name.png]($name.png) | (no test paints it) | |"
    fi
  done
} > "$folder/README.md"
rm -f "$index" "$kept"
ls -l "$folder"
