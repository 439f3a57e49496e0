#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: each fuzz target for a
# bounded time in a separate sanitizer build, then the CTest suite (its summary closes the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# A headless look at the window: every mode and pane against the scripted service, grabbed in
# both themes, with the tests' fonts (labwright/CMakeLists.txt); it fails when a grab is missing
# or blank.
rm -rf build/look-shots
FONTCONFIG_FILE="$PWD/build/labwright/test-fonts/fonts.conf" env -u DISPLAY -u WAYLAND_DISPLAY \
  bash scripts/labwright-look.sh --shots build/look-shots

fuzz_seconds=${QV_FUZZ_SECONDS:-30}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQV_BUILD_FUZZERS=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target all_fuzzers
shopt -s nullglob
fuzzers=(build-fuzz/fuzzers/*)
# Inputs near every target's bound, written afresh each run beside the committed seeds.
rm -rf build-fuzz/large-seeds
bash scripts/fuzz-seeds.sh build-fuzz/large-seeds
# The targets run side by side, each on one core, so the whole fuzz run takes one target's
# time; their reports follow in order.
pids=()
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for d in labwright/fuzz/seeds/"$name" quorvelin-terminal/fuzz/seeds/"$name" build-fuzz/large-seeds/"$name"; do
    [ -d "$d" ] && seeds+=("$d")
  done
  # -max_len lifts libFuzzer's 4 KiB default to a whole frame (64 KiB body and its 4-byte
  # header) and a whole cache file (64 KiB), with a few bytes over either limit; a session
  # takes a few hundred KiB. -len_control=0 mutates at full length from the start instead of
  # growing inputs from small ones, which 30 s would never take near those bounds.
  max_len=65548
  [ "$name" = qv_fuzz_session ] && max_len=524288
  echo "fuzzing $name for ${fuzz_seconds}s"
  # -timeout catches hangs; any crash, sanitizer report or hang makes the run fail.
  "$f" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -max_len="$max_len" \
    -len_control=0 "$corpus" "${seeds[@]}" 2> "build-fuzz/$name.log" &
  pids+=($!)
done
failed=0
for i in "${!fuzzers[@]}"; do
  name=$(basename "${fuzzers[$i]}")
  log="build-fuzz/$name.log"
  if ! wait "${pids[$i]}"; then
    echo "$name failed:"
    tail -n 60 "$log"
    failed=1
    continue
  fi
  # How far the run got: its runs, its largest seed and the largest new input it kept.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  seed_max=$(sed -n 's/^INFO: seed corpus: files: [0-9]* min: [0-9]*b max: \([0-9]*\)b.*/\1/p' "$log")
  new_max=$({ grep -o ' L: [0-9]*' "$log" || true; } | awk '$2 > m { m = $2 } END { print m + 0 }')
  echo "  $name: ${runs:-?} runs, seeds up to ${seed_max:-?} bytes, new inputs up to $new_max bytes"
done
[ "$failed" = 0 ] || exit 1
echo "fuzz targets: ${#fuzzers[@]} run, none failed"

export QT_QPA_PLATFORM=offscreen QV_SOURCE_DIR="$PWD" QV_BINARY_DIR="$PWD/build"
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 300
