#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Headless demo: the tesk tool plans a survey, reads real data and writes what it
# can into demo/, then lists it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
TESK="$BUILD/src/cli/tesk"
REAL=../shared/realdata
mkdir -p demo
"$TESK" --version > demo/version.txt
"$TESK" plan --electrodes 48 --spacing 5 --ext 1 --switching 2 -o demo/plan.qpx
"$TESK" plan --electrodes 48 --spacing 5 --dump-json > demo/plan.json
"$TESK" arrays --electrodes 48 --spacing 5 --type 2 --json > demo/arrays-dipole-dipole.json
"$TESK" arrays --electrodes 48 --spacing 5 --type 3 --quadruples > demo/arrays-wenner.txt
if [ -d "$REAL/res2dinv" ]; then
  "$TESK" convert "$REAL/res2dinv/geoelectrics_p1_DipolDipol_SW-NE.dat" demo/dipole-dipole-field-data.qpx
  "$TESK" info "$REAL/res2dinv/geoelectrics_p1_DipolDipol_SW-NE.dat" > demo/dipole-dipole-field-data-info.txt
  # Apparent resistivity at plot x and pseudo-depth (columns 14, 17, 10) as a contoured pseudo-section.
  "$TESK" dump --json demo/dipole-dipole-field-data.qpx | python3 -c '
import json, sys
for r in json.load(sys.stdin)["rows"]:
    if r[10] != 123456789 and r[14] != 123456789:
        print(r[14], r[17], r[10])' > demo/dipole-dipole-field-data.xyz
  "$TESK" contour demo/dipole-dipole-field-data.xyz --log --levels 12 --title "Apparent resistivity, ohm m" \
    -o demo/dipole-dipole-pseudosection.svg
  "$TESK" contour demo/dipole-dipole-field-data.xyz --log --levels 12 --title "Apparent resistivity, ohm m" \
    -o demo/dipole-dipole-pseudosection.png
fi
echo "Demo files written to demo/:"
ls -l demo
