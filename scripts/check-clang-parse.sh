#!/usr/bin/env bash
# Parses every source file of both programs with clang 14, each with the flags the build
# compiles it with (BUILD/compile_commands.json), several side by side, and fails naming each
# file clang cannot read, with its first errors: clangd, clang-tidy and the fuzz build read the
# code with clang. Files the build generates (BUILD/…, Qt's moc output) are not ours and are left out.
#
#   bash scripts/check-clang-parse.sh BUILD [CLANG] [JOBS]   # CLANG: clang++-14, JOBS: nproc
set -euo pipefail
build=${1:?usage: check-clang-parse.sh BUILD [CLANG] [JOBS]}
build=$(cd "$build" && pwd)
clang=${2:-clang++-14}
jobs=${3:-$(nproc)}
db=$build/compile_commands.json
if ! command -v "$clang" >/dev/null; then
  echo "$clang is not installed (scripts/install-deps.sh installs clang-14)"
  exit 1
fi
if [ ! -f "$db" ]; then
  echo "$db is missing: the build writes it when configured with CMAKE_EXPORT_COMPILE_COMMANDS"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One line an entry: directory, command, file, tab-separated. CMake writes each member on a line
# of its own, and escapes only the quotes and backslashes of the command's shell words.
sed -n 's/^ *"\(directory\|command\|file\)": "\(.*\)",\{0,1\}$/\1\t\2/p' "$db" |
  sed 's/\\\(.\)/\1/g' |
  awk -F'\t' -v build="$build/" '
    $1 == "directory" { dir = $2 }
    $1 == "command" { cmd = $2 }
    $1 == "file" && index($2, build) != 1 { print dir "\t" cmd "\t" $2 }' > "$work/entries"
count=$(wc -l < "$work/entries")
if [ "$count" -eq 0 ]; then
  echo "$db lists no source file"
  exit 1
fi

# The build's own command with clang in its compiler's place, reading only (-fsyntax-only).
parse_one() {
  local dir cmd file log
  IFS=$'\t' read -r dir cmd file <<< "$1"
  log=$work/$(printf '%s' "$file" | tr '/' '_').log
  if ! (cd "$dir" && eval "\"\$clang\" -fsyntax-only ${cmd#* }") > "$log" 2>&1; then
    { echo "does not parse with $clang: $file"; grep -m 5 'error:' "$log" | sed 's/^/  /'; } > "$log.failed"
  fi
}
export -f parse_one
export clang work
tr '\n' '\0' < "$work/entries" | xargs -0 -n 1 -P "$jobs" bash -c 'parse_one "$1"' _

shopt -s nullglob
failed=("$work"/*.failed)
if [ ${#failed[@]} -gt 0 ]; then
  cat "${failed[@]}"
  echo "${#failed[@]} of $count source files do not parse with $clang"
  exit 1
fi
echo "$count source files parse with $clang"
