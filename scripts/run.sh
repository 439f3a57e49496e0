#!/usr/bin/env bash
# Installs what is missing, builds, and opens quorvelin-terminal on the bundled sample session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
requests=${QV_REQUESTS:-/tmp/quorvelin-requests.jsonl}
exec build/quorvelin-terminal/quorvelin-terminal --session quorvelin-terminal/samples/session.json --requests "$requests"
