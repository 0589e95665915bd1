#!/usr/bin/env bash
# Installs what is missing, builds, and starts the server and the main
# program. On the first start the main program fills the data folder
# ($LOTMARK_DATA, else ~/.local/share/Lotmark/data) with a new set of files
# holding the sample company.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${LOTMARK_RUN_READY:-}" ]; then
  bash scripts/install-deps.sh
  bash scripts/build.sh
  export LOTMARK_RUN_READY=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # xvfb-run is a /bin/sh script, which drops exported bash functions:
  # run this script again under it instead.
  echo "No display found: running under a virtual display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/run.sh "$@"
fi
export LOTMARK_DATA="${LOTMARK_DATA:-$HOME/.local/share/Lotmark/data}"
mkdir -p "$LOTMARK_DATA"
# The server keeps bfn.mdb and its log in the program folder (build/).
./build/LMServer &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
# The main program looks for the server once at start (Retry in its
# dialog looks again): wait until it listens.
for _ in $(seq 1 50); do
  if command -v ss >/dev/null 2>&1; then
    ss -ltn 2>/dev/null | grep -q ':1125 ' && break
  elif (exec 3<>/dev/tcp/127.0.0.1/1125) 2>/dev/null; then
    break
  fi
  sleep 0.2
done
./build/Lotmark "$@"
