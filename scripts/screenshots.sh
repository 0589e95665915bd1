#!/usr/bin/env bash
# Writes the screens' pictures into docs/screenshots/: runs the tests under a
# virtual display with LM_SCREENSHOT_DIR set, so each test that calls
# SaveScreenshot paints its screen, filled with the sample company, there.
# Usage: bash scripts/screenshots.sh [gtest filter, e.g. '*Screenshot*']
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-*Screenshot*}"
export LM_SCREENSHOT_DIR="$PWD/docs/screenshots"
export QT_QPA_PLATFORM=xcb
for test in build/tests/test_*; do
  [ -f "$test" ] && [ -x "$test" ] || continue
  LM_TEST_BUILD_DIR="$PWD/build" LOTMARK_CONFIG_DIR="$PWD/build/test-config" \
    LOTMARK_DATA="$PWD/build/test-data" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$test" --gtest_filter="$filter" >/dev/null
done
ls -l "$LM_SCREENSHOT_DIR"
