#!/usr/bin/env bash
# Builds the plug-ins and zebsim, lists every deliverable, then simulates the RC low-pass
# example (transient and AC) and plots it; the results land in zebsim-out/rc_lowpass/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
build/default/bin/zebsim list
build/default/bin/zebsim run --plot -o zebsim-out/rc_lowpass examples/rc_lowpass.net
echo
echo "Results of examples/rc_lowpass.net: $(pwd)/zebsim-out/rc_lowpass/"
echo "  tran.csv, ac.csv (CSV), tran.raw, ac.raw (ngspice raw), tran.png, ac.png (plots),"
echo "  tran.meas.csv, ac.meas.csv (measurements)"
