#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program. The main
# program starts LMServer itself on the host (the computer whose own data
# folder holds the databases); on the first start it fills its own data
# folder ($LOTMARK_DATA, else ~/.local/share/Lotmark/data) with a new set of
# files holding the sample company.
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
exec ./build/Lotmark "$@"
