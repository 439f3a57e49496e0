#!/usr/bin/env bash
# Opens labwright for a look without a real local service: the bundled scripted service
# (lw-scripted-service --fixtures) answers every operation with its standing fixtures, and
# labwright reaches it through QUORVELIN_SOCKET. Press "r" (or "Connect") to connect; set
# QUORVELIN_READONLY_INSPECT=1 to open a read-only window that connects by itself.
#
#   scripts/labwright-look.sh [BUILD_DIR]        (default: build)
#
# Extra service answers: LW_LOOK_SCRIPT=FILE (the lw-scripted-service script form).
# The service's request log goes to LW_LOOK_LOG (default: a file in the private folder, whose
# path is printed). labwright runs under xvfb-run when there is no DISPLAY. The caches live in
# a private temporary folder, so a look never touches your own pending or workflow caches.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -x "$build/labwright/labwright" || ! -x "$build/labwright/tests/support/lw-scripted-service" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target labwright lw-scripted-service
fi

look=$(mktemp -d /tmp/labwright-look-XXXXXX)
service_pid=
cleanup() {
    if [[ -n "$service_pid" ]]; then kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; fi
    rm -rf "$look"
}
trap cleanup EXIT

log=${LW_LOOK_LOG:-$look/requests.jsonl}
args=(--fixtures --log "$log")
if [[ -n "${LW_LOOK_SCRIPT:-}" ]]; then args+=(--script "$LW_LOOK_SCRIPT"); fi
"$build/labwright/tests/support/lw-scripted-service" "${args[@]}" >"$look/service.out" &
service_pid=$!
for _ in $(seq 100); do
    [[ -s "$look/service.out" ]] && break
    sleep 0.05
done
socket=$(head -n 1 "$look/service.out")
if [[ -z "$socket" ]]; then
    echo "labwright-look: the scripted service did not start" >&2
    exit 1
fi
echo "labwright-look: scripted service at $socket, request log $log" >&2

mkdir -m 700 "$look/cache"
export QUORVELIN_SOCKET="$socket" XDG_CACHE_HOME="$look/cache"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    "$build/labwright/labwright"
else
    xvfb-run -a -s "-screen 0 1600x1000x24" "$build/labwright/labwright"
fi
