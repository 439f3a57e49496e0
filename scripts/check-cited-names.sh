#!/usr/bin/env bash
# Checks that every name the documents cite between backquotes still exists: a test
# (`Suite.Case`, `Suite.*`, a CTest name such as `docs.recipes_*`), a file or folder of the
# repository (a path, or a file name with a source extension), or a code name (a function,
# type, member or `a::b`). A name goes stale when the code it names is renamed or removed; this
# says which document cites it. Placeholders (`<pane>`, `{n}`, `*`), keys, values, options and
# runtime files are not names of the repository and are left alone.
#
#   scripts/check-cited-names.sh [FILE…]      (default: README.md and docs/*.md)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
(($#)) || set -- README.md docs/*.md

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The repository's files and folders (not the build trees), and its sources.
find . \( -path ./.git -o -path './build*' \) -prune -o -type f -print | sed 's|^\./||' | sort >"$work/files"
find . \( -path ./.git -o -path './build*' \) -prune -o -type d -print | sed 's|^\./||' | sort >"$work/dirs"
grep -E '\.(cpp|hpp|h|sh|cmake|in)$|(^|/)CMakeLists\.txt$' "$work/files" >"$work/sources"
# Every identifier the sources spell (a benchmark also by its name without "BM_", a benchmark
# program by its target's name), and every test case the test programs define.
{
    xargs -d '\n' cat <"$work/sources" | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | sed 'p; s/^BM_//'
    sed -nE 's|^labwright/bench/(bench_[A-Za-z0-9_]+)\.cpp$|lw_\1|p; s|^quorvelin-terminal/bench/(bench_[A-Za-z0-9_]+)\.cpp$|qv_\1|p' "$work/files"
} | sort -u >"$work/words"
xargs -d '\n' cat <"$work/sources" | tr '\n' ' ' |
    grep -oE '\b(TEST|TEST_F|TEST_P|TYPED_TEST)\([[:space:]]*[A-Za-z0-9_]+,[[:space:]]*[A-Za-z0-9_]+' |
    sed -E 's/.*\([[:space:]]*([A-Za-z0-9_]+),[[:space:]]*([A-Za-z0-9_]+)$/\1.\2/' | sort -u >"$work/tests"
# The CTest names the CMake files give: add_test(NAME …), and the compile-check families and
# the names their loops set.
grep -hoE 'add_test\(NAME [A-Za-z0-9_.]+|qv_[a-z_]+_checks\([A-Za-z0-9_.]+|set\(name [A-Za-z0-9_.]+' $(grep 'CMakeLists.txt$' "$work/files") |
    sed -E 's/^add_test\(NAME //; s/^qv_[a-z_]+_checks\(//; s/^set\(name //' | sort -u >"$work/ctests"

is_word() { grep -qxF -- "$1" "$work/words"; }
is_path() { # a file or folder whose path is the name or ends with "/name"
    local name="${1%/}"
    grep -qxF -- "$name" "$work/files" "$work/dirs" && return 0
    grep -qE -- "/$(sed 's/[][\.*^$]/\\&/g' <<<"$name")$" "$work/files" "$work/dirs"
}
is_ctest() { # a CTest name, or a family's prefix (`layers.*`, `docs.recipes_*`)
    local name="$1" prefix
    grep -qxF -- "$name" "$work/ctests" && return 0
    [[ $name == *'*' ]] || return 1
    prefix="${name%\*}"
    prefix="${prefix%.}"
    grep -qE -- "^$(sed 's/[][\.*^$]/\\&/g' <<<"$prefix")" "$work/ctests"
}

# Whether the cited name exists; 2 when it is no name of the repository.
exists() {
    local name="$1"
    case $name in
    *' '* | *'<'* | *'{'* | *'$'* | *'~'* | *'='* | *'"'* | *'|'* | *'…'* | *'+'* | -* | .* | /* | build/* | build-*/* | DIR/* | Suite.*) return 2 ;;
    esac
    # A test case (a parameterised one as `Prefix/Suite.Case/param`), or every case of a suite.
    [[ $name =~ ^[A-Z][A-Za-z0-9]*/([A-Z][A-Za-z0-9]*\.[A-Z][A-Za-z0-9_]*)(/[A-Za-z0-9_]+)?$ ]] && name="${BASH_REMATCH[1]}"
    if [[ $name =~ ^[A-Z][A-Za-z0-9]*\.([A-Z][A-Za-z0-9_]*|\*)$ ]]; then
        [[ $name == *'.*' ]] && { grep -q -- "^${name%.\*}\." "$work/tests"; return; }
        grep -qxF -- "$name" "$work/tests"; return
    fi
    # A path, or a file name with a source extension: a file or folder of the repository, or for
    # a bare file name one that the sources write (a test's picture, a cache file).
    if [[ $name == */* || $name =~ \.(cpp|hpp|h|sh|md|txt|png|json|cmake|conf|in)$ ]]; then
        [[ $name == *'*'* ]] && return 2
        is_path "$name" && return 0
        [[ $name == */* ]] && return 1
        xargs -d '\n' grep -qF -- "\"${name%.*}" <"$work/sources" && return 0
        [[ $name == *.json ]] && return 2  # a file the user's folder holds, or an example's
        return 1
    fi
    # A CTest name or family, else a member path (`wb.job.phase`): each part is spelt in the sources.
    if [[ $name =~ ^[a-z][a-z0-9_]*\.[a-z0-9_.]+\*?$ ]]; then
        is_ctest "$name" && return 0
        [[ $name == *'*' ]] && return 1
        local part
        for part in ${name//./ }; do is_word "$part" || return 1; done
        return 0
    fi
    # A qualified name: one source file spells each of its parts.
    if [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)+(\(\))?$ ]]; then
        local parts=(${name//::/ }) files
        files="$(xargs -d '\n' grep -lw -- "${parts[0]}" <"$work/sources" || true)"
        for part in "${parts[@]:1}"; do
            [[ -n $files ]] || return 1
            files="$(xargs -d '\n' grep -lw -- "${part%()}" <<<"$files" || true)"
        done
        [[ -n $files ]]; return
    fi
    # A code name: one with an underscore, or with capitals inside (`WorkflowStatus`).
    if [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*(\(\))?$ ]] && [[ $name == *_* || $name =~ ^[A-Za-z][a-z0-9]+[A-Z] ]]; then
        [[ $name =~ ^[A-Z0-9_]+$ ]] && return 2  # an environment variable: the README tests hold those
        is_word "${name%()}" && return 0
        # A compile check's case, named by its slip (`refuses_<slip>`, the CMake file's list).
        [[ $name == refuses_* ]] && is_word "${name#refuses_}"
        return
    fi
    return 2
}

status=0
checked=0
for doc in "$@"; do
    while IFS=: read -r line name; do
        set +e
        exists "$name"
        found=$?
        set -e
        ((found == 2)) && continue
        checked=$((checked + 1))
        if ((found != 0)); then
            echo "$doc:$line cites \`$name\`, which the repository does not hold"
            status=1
        fi
    done < <(grep -noE '`[^`]+`' "$doc" | sed -E 's/^([0-9]+):`(.*)`$/\1:\2/')
done
((checked > 0)) || { echo "check-cited-names: no name was checked: the scan is broken"; exit 1; }
((status == 0)) && echo "check-cited-names: $checked citations, each names something the repository holds"
exit $status
