#!/usr/bin/env bash
# Writes the README's generated blocks (the key tables and the environment tables of both
# programs) from the programs' own tables, and checks them. Each program has a printer, built
# with its tests, that prints its blocks between the README's markers
# ("<!-- name: begin -->" … "<!-- name: end -->"); this script alone reads the README's blocks
# and writes them.
#
#   scripts/readme-blocks.sh                   build the printers in build/ (configured first in a
#                                              fresh clone) and rewrite README.md
#   scripts/readme-blocks.sh --check [NAME…]   print a diff and fail where README.md differs
#   scripts/readme-blocks.sh --block NAME      print one block as README.md holds it
# Options: --build DIR (default build), --readme FILE (default README.md), --printer PROGRAM
# (repeatable; given, the printers are not built, as in the README tests).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
readme="$root/README.md"
mode=write
printers=()
names=()
while (($#)); do
    case "$1" in
    --check) mode=check ;;
    --block) mode=block; names+=("${2:?--block needs a name}"); shift ;;
    --build) build="${2:?--build needs a folder}"; shift ;;
    --readme) readme="${2:?--readme needs a file}"; shift ;;
    --printer) printers+=("${2:?--printer needs a program}"); shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;p}' "$0"; exit 0 ;;
    -*) echo "readme-blocks: unknown option $1" >&2; exit 2 ;;
    *) names+=("$1") ;;
    esac
    shift
done

# The lines strictly between a block's markers; fails when the block is missing, repeated or open.
block_of() { # file name
    awk -v name="$2" '
        $0 == "<!-- " name ": begin -->" { if (seen++) { bad = "twice"; exit } inside = 1; next }
        $0 == "<!-- " name ": end -->" { if (!inside) { bad = "ended before it begins"; exit } inside = 0; closed = 1; next }
        inside { print }
        END {
            if (bad == "" && !seen) bad = "missing"
            else if (bad == "" && !closed) bad = "not closed"
            if (bad != "") { printf "readme-blocks: block %s %s in %s\n", name, bad, FILENAME > "/dev/stderr"; exit 1 }
        }' "$1"
}

if [[ $mode == block ]]; then
    block_of "$readme" "${names[0]}"
    exit
fi

if ((${#printers[@]} == 0)); then
    # A fresh clone has no build tree yet: configure one as scripts/build.sh does.
    [[ -f "$build/CMakeCache.txt" ]] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    cmake --build "$build" -j6 --target lw-readme-blocks qv-readme-blocks >&2
    printers=("$build/labwright/tests/workflow/lw-readme-blocks" "$build/quorvelin-terminal/tests/views/qv-readme-blocks")
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printed="$work/printed"
: >"$printed"
for printer in "${printers[@]}"; do
    "$printer" >>"$printed" || { echo "readme-blocks: $printer failed" >&2; exit 1; }
done
mapfile -t printed_names < <(sed -n 's/^<!-- \(.*\): begin -->$/\1/p' "$printed")
((${#names[@]})) || names=("${printed_names[@]}")

status=0
for name in "${names[@]}"; do
    [[ " ${printed_names[*]} " == *" $name "* ]] || { echo "readme-blocks: no printer prints $name" >&2; exit 1; }
    block_of "$printed" "$name" >"$work/$name.new"
    block_of "$readme" "$name" >"$work/$name.old"
    if [[ $mode == check ]]; then
        if ! cmp -s "$work/$name.old" "$work/$name.new"; then
            echo "README.md's block $name is not the program's: run scripts/readme-blocks.sh (- README, + program)" >&2
            diff -u --label "README.md $name" --label "program $name" "$work/$name.old" "$work/$name.new" >&2 || true
            status=1
        fi
        continue
    fi
    # Rewrite: the README's lines with the block's lines between its markers replaced.
    awk -v name="$name" -v body="$work/$name.new" '
        $0 == "<!-- " name ": begin -->" { print; while ((getline line < body) > 0) print line; skip = 1; next }
        $0 == "<!-- " name ": end -->" { skip = 0 }
        !skip { print }' "$readme" >"$readme.new.$$"
    mv "$readme.new.$$" "$readme"
done
exit $status
