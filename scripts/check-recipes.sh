#!/usr/bin/env bash
# Follows the change recipes of docs/architecture.md: each step of a recipe's file list
# ("N. `path`: … in `table` …") must name a file that exists (a new file's folder, for a name
# with a <placeholder>) and that holds every table, enum or function the step puts a row or a
# case in. A recipe goes stale when a table moves to another file; this says which step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
doc="${1:-$root/docs/architecture.md}"
status=0
steps=0
# One line per step: the recipe steps of the "How to change" sections, joined with their
# continuation lines.
while IFS= read -r step; do
    path="$(sed -n 's/^[0-9][0-9]*\. `\([^`]*\)`.*/\1/p' <<<"$step")"
    [[ -n $path ]] || continue
    steps=$((steps + 1))
    if [[ $path == *"<"* ]]; then
        folder="$(dirname "$path")"
        [[ -d $root/$folder ]] || { echo "recipe step names a folder that does not exist: $folder ($step)"; status=1; }
        continue
    fi
    [[ -f $root/$path ]] || { echo "recipe step names a file that does not exist: $path"; status=1; continue; }
    # Every name the step puts something in: "in `name`".
    while IFS= read -r name; do
        grep -qw -- "$name" "$root/$path" || { echo "$path holds no $name, which its recipe step names"; status=1; }
    done < <(grep -o 'in `[A-Za-z_][A-Za-z_0-9]*`' <<<"$step" | sed 's/^in `\(.*\)`$/\1/')
done < <(awk '
    /^## How to change/ { on = 1; next }
    /^## / { on = 0 }
    !on { next }
    /^[0-9]+\. / { if (step != "") print step; step = $0; next }
    /^   / && step != "" { sub(/^ +/, " "); step = step $0; next }
    { if (step != "") print step; step = "" }
    END { if (step != "") print step }' "$doc")
if ((steps < 10)); then
    echo "found $steps recipe steps in $doc: the reader of the recipes is broken"
    status=1
fi
exit $status
