#!/usr/bin/env bash
# Installs what is missing, builds, makes the embedded data folder on first use
# and starts the server and the main program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
DATA="${LOTMARK_DATA:-$HOME/.local/share/Lotmark/data}"
mkdir -p "$DATA"
export LOTMARK_DATA="$DATA"
run() {
  ./build/LMServer &
  server=$!
  trap 'kill $server 2>/dev/null || true' EXIT
  ./build/Lotmark "$@"
}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under a virtual display (xvfb-run)."
  export -f run
  xvfb-run -a bash -c 'run "$@"' _ "$@"
else
  run "$@"
fi
