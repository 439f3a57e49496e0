#!/usr/bin/env bash
# Opens labwright for a look without a real local service: the bundled scripted service
# (lw-scripted-service --fixtures) answers every operation with its standing fixtures (a paired
# simulation with four arms, a canonical gate, finished and running preflights with live
# events), and labwright reaches it through QUORVELIN_SOCKET. Press "r" (or "Connect") to
# connect: the paired run opens in Replay; "3" compares, "1" goes back to Replay, "p" starts a
# preflight that runs with live events and "2" follows it in Live; "g" opens Runs.
# QUORVELIN_READONLY_INSPECT=1 opens a read-only window that connects by itself. Where the
# programs are not built yet it builds them first (and says so); it installs nothing.
#
#   scripts/labwright-look.sh [--shots DIR | --docs] [BUILD_DIR]      (default: build)
#
# --shots DIR  drives the window through every mode and pane (lw-look-shots), saves a grab of
#              each in both themes as DIR/<step>-<theme>.png and exits; it fails when a grab
#              is missing or blank.
# --docs       the same into a temporary folder, then copies the README's three pictures to
#              docs/ (replay.png, compare.png, service-result.png).
# Without a display the window cannot be seen, so the look runs headless and takes the shots
# (into DIR, or a new folder under /tmp that is printed).
#
# Extra service answers: LW_LOOK_SCRIPT=FILE (the lw-scripted-service script form; keys may
# name one job, as "job.get/5e1f0a2b"). The service's request log goes to LW_LOOK_LOG, else
# to DIR/requests.jsonl with shots, else to a file under /tmp; it is kept, and its path is
# printed. The program gets a private runtime folder and private caches, so a look never
# touches your own pending or workflow caches.
set -euo pipefail
cd "$(dirname "$0")/.."

shots= docs=
while [[ $# -gt 0 ]]; do
    case $1 in
        --shots) [[ $# -ge 2 ]] || { echo "labwright-look: --shots needs a folder" >&2; exit 2; }; shots=$2; shift 2 ;;
        --docs) docs=docs; shift ;;
        -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
        -*) echo "usage: scripts/labwright-look.sh [--shots DIR | --docs] [BUILD_DIR]" >&2; exit 2 ;;
        *) break ;;
    esac
done
build=${1:-build}

headless=
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then headless=1; fi
if [[ -n "$docs" && -z "$shots" ]]; then shots=$(mktemp -d /tmp/labwright-look-shots-XXXXXX); fi
if [[ -n "$headless" && -z "$shots" ]]; then shots=$(mktemp -d /tmp/labwright-look-shots-XXXXXX); fi

targets=(lw-scripted-service)
if [[ -n "$shots" ]]; then targets+=(lw-look-shots); else targets+=(labwright); fi
missing=
for t in "${targets[@]}"; do
    case $t in
        labwright) [[ -x "$build/labwright/labwright" ]] || missing=1 ;;
        *) [[ -x "$build/labwright/tests/support/$t" ]] || missing=1 ;;
    esac
done
if [[ -n "$missing" ]]; then
    # It installs nothing: scripts/install-deps.sh does, once per machine.
    echo "labwright-look: building ${targets[*]} in $build first (on a fresh checkout this configures and builds some 160 steps, minutes)" >&2
    [[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target "${targets[@]}"
fi

look=$(mktemp -d /tmp/labwright-look-XXXXXX)
service_pid=
cleanup() {
    if [[ -n "$service_pid" ]]; then kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; fi
    rm -rf "$look"
}
trap cleanup EXIT

if [[ -n "$shots" ]]; then mkdir -p "$shots"; fi
if [[ -n "${LW_LOOK_LOG:-}" ]]; then log=$LW_LOOK_LOG
elif [[ -n "$shots" ]]; then log=$shots/requests.jsonl; : >"$log"
else log=$(mktemp /tmp/labwright-look-requests-XXXXXX.jsonl)
fi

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
echo "labwright-look: scripted service at $socket" >&2
echo "labwright-look: request log $log (kept)" >&2

# Private caches and a private runtime folder (Qt wants one of mode 0700, owned by us).
mkdir -m 700 "$look/cache" "$look/runtime"
export QUORVELIN_SOCKET="$socket" XDG_CACHE_HOME="$look/cache" XDG_RUNTIME_DIR="$look/runtime"
# The preflight of the look needs an approval reference; the scripted service takes any.
export QUORVELIN_APPROVAL_REF="${QUORVELIN_APPROVAL_REF:-look-approval}"

if [[ -z "$shots" ]]; then
    "$build/labwright/labwright"
    exit
fi

if [[ -n "$headless" ]]; then
    echo "labwright-look: no display: running headless (offscreen); the shots go to $shots" >&2
    export QT_QPA_PLATFORM=offscreen
else
    echo "labwright-look: the shots go to $shots" >&2
fi
status=0
"$build/labwright/tests/support/lw-look-shots" "$shots" || status=$?
if [[ $status -ne 0 ]]; then
    echo "labwright-look: some grabs are missing or blank (see above); the shots are in $shots" >&2
    exit "$status"
fi
if [[ -n "$docs" ]]; then
    mkdir -p "$docs"
    cp "$shots/home-replay-dark.png" "$docs/replay.png"
    cp "$shots/home-compare-dark.png" "$docs/compare.png"
    cp "$shots/inspector-pane-07-service-result-dark.png" "$docs/service-result.png"
    echo "labwright-look: docs/replay.png, docs/compare.png and docs/service-result.png made from $shots" >&2
fi
echo "labwright-look: request log $log" >&2
