#!/usr/bin/env bash
# Installs what is missing (scripts/install-deps.sh: apt-get, so run it as root on Debian 12),
# builds quorvelin-terminal alone in build/ (scripts/test.sh builds the rest) and opens it on
# the bundled sample session, quorvelin-terminal/samples/session.json. Press q to leave.
#
#   scripts/run.sh [--help]
#
# The requests its keys send are appended to QV_REQUESTS, /tmp/quorvelin-requests.jsonl unless
# set; no backend reads them here, so the session never changes. To inspect a session of your
# own, run the program itself (build/quorvelin-terminal/quorvelin-terminal --help).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == -h || "${1:-}" == --help ]]; then sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0; fi
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quorvelin-terminal
requests=${QV_REQUESTS:-/tmp/quorvelin-requests.jsonl}
exec build/quorvelin-terminal/quorvelin-terminal --session quorvelin-terminal/samples/session.json --requests "$requests"
