#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: each fuzz target for a
# bounded time in a separate sanitizer build, then the CTest suite (its summary closes the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# A headless look at the window: every mode and pane against the scripted service, grabbed in
# both themes; it fails when a grab is missing or blank.
rm -rf build/look-shots
env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/labwright-look.sh --shots build/look-shots

fuzz_seconds=${QV_FUZZ_SECONDS:-30}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQV_BUILD_FUZZERS=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target all_fuzzers
shopt -s nullglob
fuzzers=(build-fuzz/fuzzers/*)
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for d in labwright/fuzz/seeds/"$name" quorvelin-terminal/fuzz/seeds/"$name"; do
    [ -d "$d" ] && seeds+=("$d")
  done
  echo "fuzzing $name for ${fuzz_seconds}s"
  # -timeout catches hangs; any crash, sanitizer report or hang makes the run fail.
  # -max_len lifts libFuzzer's 4 KiB default to a whole frame (64 KiB body and its 4-byte
  # header) and a whole cache file (64 KiB), with a few bytes over either limit.
  "$f" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=0 -max_len=65548 \
    "$corpus" "${seeds[@]}" 2> "build-fuzz/$name.log" || { tail -n 60 "build-fuzz/$name.log"; exit 1; }
done
echo "fuzz targets: ${#fuzzers[@]} run, none failed"

export QT_QPA_PLATFORM=offscreen QV_SOURCE_DIR="$PWD" QV_BINARY_DIR="$PWD/build"
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 300
