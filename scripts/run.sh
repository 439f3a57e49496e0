#!/usr/bin/env bash
# Installs what is missing, builds the terminal inspector alone (scripts/test.sh builds the rest)
# and opens it on the bundled sample session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quorvelin-terminal
requests=${QV_REQUESTS:-/tmp/quorvelin-requests.jsonl}
exec build/quorvelin-terminal/quorvelin-terminal --session quorvelin-terminal/samples/session.json --requests "$requests"
