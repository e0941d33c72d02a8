#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds (Release) and starts the desktop program.
# Without a display it runs the headless demo of the tesk command-line tool.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=${TESK_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY/WAYLAND_DISPLAY unset): running the headless demo instead."
  exec scripts/demo.sh "$BUILD"
fi
exec "$BUILD/src/app/teskprotocol" "$@"
