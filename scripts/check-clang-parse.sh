#!/usr/bin/env bash
# Parses every source file of both programs with clang 14, each with the flags the build
# compiles it with (BUILD/compile_commands.json), and fails naming each file clang cannot read,
# with its first errors: clangd, clang-tidy and the fuzz build read the code with clang. Files
# the build generates (under BUILD: Qt's moc output) are not ours and are left out.
#
#   bash scripts/check-clang-parse.sh [--clang CLANG] [--jobs N] [--shard K/N] BUILD
#
# --clang: the compiler (clang++-14); --jobs: files parsed side by side (nproc); --shard K/N: only
# the Kth of every N files, so that CTest runs the shards side by side as tests of their own.
set -euo pipefail
usage="usage: check-clang-parse.sh [--clang CLANG] [--jobs N] [--shard K/N] BUILD"
clang=clang++-14
jobs=$(nproc)
shard=1/1
while [ $# -gt 1 ]; do
  case $1 in
  --clang) clang=$2 ;;
  --jobs) jobs=$2 ;;
  --shard) shard=$2 ;;
  *) echo "$usage"; exit 2 ;;
  esac
  shift 2
done
[ $# -eq 1 ] || { echo "$usage"; exit 2; }
build=$(cd "$1" && pwd)
[[ $shard =~ ^([0-9]+)/([0-9]+)$ ]] && ((BASH_REMATCH[1] >= 1 && BASH_REMATCH[1] <= BASH_REMATCH[2])) ||
  { echo "--shard takes K/N, 1 <= K <= N: $shard"; exit 2; }
shard_index=${BASH_REMATCH[1]} shards=${BASH_REMATCH[2]}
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
    $1 == "file" && index($2, build) != 1 { print dir "\t" cmd "\t" $2 }' > "$work/all"
if [ ! -s "$work/all" ]; then
  echo "$db lists no source file"
  exit 1
fi
awk -v k="$shard_index" -v n="$shards" '(NR - 1) % n == k - 1' "$work/all" > "$work/entries"
count=$(wc -l < "$work/entries")
part=""
[ "$shards" -eq 1 ] || part=" (shard $shard of $(wc -l < "$work/all"))"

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
tr '\n' '\0' < "$work/entries" | xargs -0 -r -n 1 -P "$jobs" bash -c 'parse_one "$1"' _

shopt -s nullglob
failed=("$work"/*.failed)
if [ ${#failed[@]} -gt 0 ]; then
  cat "${failed[@]}"
  echo "${#failed[@]} of $count source files$part do not parse with $clang"
  exit 1
fi
echo "$count source files$part parse with $clang"
