#!/usr/bin/env bash
# Captures a screen of quorvelin-terminal as text: the program runs in a private tmux server on
# the bundled sample session, at a fixed size, and the screen is taken once the session has
# loaded. Where the program is not built yet it builds it first (and says so); it installs
# nothing.
#
#   scripts/terminal-look.sh [--docs] [BUILD_DIR]      (default: build)
#
# The screen is the sample's first one (its saved view, Topics) at 100x22. Without --docs it
# goes to standard output.
# --docs  writes it to docs/terminal.txt and into README.md between the lines
#         "<!-- terminal-screen: begin -->" and "<!-- terminal-screen: end -->".
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }

docs=
while [[ $# -gt 0 ]]; do
    case $1 in
        -h|--help) usage; exit 0 ;;
        --docs) docs=1; shift ;;
        -*) echo "usage: scripts/terminal-look.sh [--docs] [BUILD_DIR]" >&2; exit 2 ;;
        *) break ;;
    esac
done
build=${1:-build}
program=$build/quorvelin-terminal/quorvelin-terminal

if [[ ! -x "$program" ]]; then
    echo "terminal-look: building quorvelin-terminal in $build first" >&2
    [[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target quorvelin-terminal
fi

look=$(mktemp -d /tmp/terminal-look-XXXXXX)
server=terminal-look-$$
cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    rm -rf "$look"
}
trap cleanup EXIT

tmux -L "$server" -f /dev/null new-session -d -x 100 -y 22 \
    "$program --session quorvelin-terminal/samples/session.json --requests $look/requests.jsonl"
# The footer's key hints show once the session is on screen.
wait_for() {
    for _ in $(seq 100); do
        if tmux -L "$server" capture-pane -p 2>/dev/null | grep -qF "$1"; then return 0; fi
        sleep 0.1
    done
    echo "terminal-look: the screen never showed \"$1\"" >&2
    tmux -L "$server" capture-pane -p >&2 || true
    exit 1
}
wait_for "? keys"
# tmux pads the screen's lines with blanks; the capture keeps what shows.
screen=$(tmux -L "$server" capture-pane -p | sed 's/[[:space:]]*$//')

if [[ -z "$docs" ]]; then
    printf '%s\n' "$screen"
    exit 0
fi
printf '%s\n' "$screen" > docs/terminal.txt
# The README shows the same screen in a fenced block between its two marker lines.
awk -v file=docs/terminal.txt '
    /^<!-- terminal-screen: begin -->$/ { print; print "```text"; while ((getline line < file) > 0) print line; print "```"; skip = 1; next }
    /^<!-- terminal-screen: end -->$/ { skip = 0 }
    !skip { print }
' README.md > "$look/README.md"
grep -qF '<!-- terminal-screen: end -->' "$look/README.md" || { echo "terminal-look: README.md has no terminal-screen markers" >&2; exit 1; }
cat "$look/README.md" > README.md
echo "terminal-look: wrote docs/terminal.txt and its copy in README.md" >&2
