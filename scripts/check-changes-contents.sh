#!/usr/bin/env bash
# Checks docs/changes.md: its contents list every heading after it (program, subsystem, entry)
# in order, each linked by the anchor GitHub gives that heading, every entry ("### ") has a
# "**Where.**" line naming what it differs from, right under its heading, and every link of
# README.md and docs/*.md into it ("changes.md#…") names one of its headings. An entry added
# without its line in the contents, a heading renamed or moved without it, or an entry without
# its Where line goes unseen otherwise; this says which.
#
#   scripts/check-changes-contents.sh [FILE]      (default: docs/changes.md)
set -euo pipefail
export LC_ALL=C.UTF-8 # the anchors keep letters of any script and drop other signs
root="$(cd "$(dirname "$0")/.." && pwd)"
doc="${1:-$root/docs/changes.md}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The contents as written: "- [text](#anchor)", two spaces of indent a level.
awk '/^## Contents$/ { on = 1; next } on && /^#/ { exit } on && /^ *- \[/' "$doc" >"$work/written"

# The contents the headings after it give: GitHub's anchor is the heading lower-cased, without
# the signs that are no letter, digit, space, "-" or "_", its spaces made "-", and "-1", "-2" …
# after a repeat.
awk '/^## Contents$/ { on = 1; next } on && /^(#|##|###) /' "$doc" >"$work/headings"
: >"$work/expected"
declare -A seen=()
while IFS= read -r heading; do
    marks="${heading%% *}"
    text="${heading#* }"
    anchor="$(sed -E 's/`//g; s/.*/\L&/; s/[^[:alnum:]_ -]//g; s/ /-/g' <<<"$text")"
    n="${seen[$anchor]:-0}"
    seen[$anchor]=$((n + 1))
    ((n == 0)) || anchor="$anchor-$n"
    indent="$(printf '%*s' $((2 * (${#marks} - 1))) '')"
    printf '%s- [%s](#%s)\n' "$indent" "$text" "$anchor" >>"$work/expected"
done <"$work/headings"

status=0
entries="$(grep -c '^### ' "$work/headings" || true)"
if ((entries < 10)); then
    echo "found $entries entries in $doc: the reader of the headings is broken"
    exit 1
fi
if ! diff -u --label 'contents as written' --label 'contents the headings give' \
    "$work/written" "$work/expected" >"$work/diff"; then
    echo "$doc: the contents list does not match the headings:"
    cat "$work/diff"
    status=1
fi
# The links of the other documents into it land on a heading.
while IFS=: read -r file line anchor; do
    grep -qF -- "](#$anchor)" "$work/expected" && continue
    echo "$file:$line links to changes.md#$anchor, which no heading of $doc gives"
    status=1
done < <(cd "$root" && grep -noE 'changes\.md#[^)]+' README.md docs/*.md | sed -E 's/:changes\.md#/:/' || true)
# Each entry's next line is its Where line, with something after the label.
while IFS=: read -r line heading; do
    echo "$doc:$line: entry \"${heading#\#\#\# }\" has no **Where.** line under its heading"
    status=1
done < <(awk '/^## Contents$/ { on = 1; next }
    on && entry != "" && !/^\*\*Where\.\*\* +[^ ]/ { print entry }
    { entry = "" }
    on && /^### / { entry = NR ":" $0 }
    END { if (entry != "") print entry }' "$doc")
((status == 0)) && echo "check-changes-contents: $entries entries, each in the contents and with its Where line"
exit $status
