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
"$TESK" formats > demo/formats.txt
"$TESK" plan --electrodes 48 --spacing 5 --ext 1 --switching 2 -o demo/plan.qpx
"$TESK" plan --electrodes 48 --spacing 5 --dump-json > demo/plan.json
"$TESK" arrays --electrodes 48 --spacing 5 --type 2 --json > demo/arrays-dipole-dipole.json
# The planned protocol as sequence files for each instrument, with a second cable position 8 electrodes on.
"$TESK" plan --electrodes 48 --spacing 5 --array 2 --shift 8 --sequence abem -o demo/dipole-dipole.qpx
for format in vyr kelx64 volar; do
  "$TESK" sequence demo/dipole-dipole.qpx --format "$format" --switching 1 --shift 8 -o demo/dipole-dipole
done
"$TESK" arrays --electrodes 48 --spacing 5 --type 3 --quadruples > demo/arrays-wenner.txt
if [ -d "$REAL/res2dinv" ]; then
  "$TESK" convert "$REAL/res2dinv/geoelectrics_p1_DipolDipol_SW-NE.dat" demo/dipole-dipole-field-data.qpx
  "$TESK" info "$REAL/res2dinv/geoelectrics_p1_DipolDipol_SW-NE.dat" > demo/dipole-dipole-field-data-info.txt
  "$TESK" convert demo/dipole-dipole-field-data.qpx demo/dipole-dipole-field-data.t2d
  "$TESK" convert demo/dipole-dipole-field-data.qpx demo/dipole-dipole-field-data.dat
  "$TESK" render "$REAL/res2dinv/geoelectrics_p1_DipolDipol_SW-NE.dat" --parameter 1 -o demo/dipole-dipole-pseudosection.svg
  "$TESK" render "$REAL/res2dinv/geoelectrics_p1_DipolDipol_SW-NE.dat" --parameter 1 -o demo/dipole-dipole-pseudosection.png
  "$TESK" render "$REAL/res2dinv/geoelectrics_p2_Wenner_SSW-NNE.dat" --parameter 4 -o demo/wenner-chargeability.png
fi
echo "Demo files written to demo/:"
ls -l demo
