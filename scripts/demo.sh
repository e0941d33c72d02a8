#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Headless demo: the tesk tool writes what it can into demo/ and lists it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
TESK="$BUILD/src/cli/tesk"
mkdir -p demo
"$TESK" --version > demo/version.txt
"$TESK" --help > demo/help.txt
echo "Demo files written to demo/:"
ls -l demo
