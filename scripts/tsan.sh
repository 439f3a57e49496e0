#!/usr/bin/env bash
# Builds labwright and its tests with ThreadSanitizer in build-tsan/ and runs the labwright
# suite there. Not part of scripts/test.sh: the instrumented tree is slow to build and run.
# Reports from inside Qt's own code and threads are suppressed; any other report fails the
# test that caused it, and so the run. gcc's -fsanitize=thread is used, the compiler of the main
# build. The check that clang 14 reads every file is left to the main build's suite.
#
#   bash scripts/tsan.sh            # build, then every labwright test
#   bash scripts/tsan.sh -R Review  # extra arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-tsan
jobs=${QV_TSAN_JOBS:-$(nproc)}

CC=gcc CXX=g++ cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DQV_BUILD_BENCHMARKS=OFF -DQV_BUILD_FUZZERS=OFF >/dev/null

# Only labwright's test programs and the programs they start, and the terminal's README printer,
# which the README script's own test runs beside labwright's.
mapfile -t targets < <(cmake --build "$tree" --target help | sed -n 's/^\(lw[-_][A-Za-z0-9_-]*\|labwright\): .*/\1/p' |
  grep -E '^(lw_.*_tests|lw-.*|labwright)$' | grep -v '_autogen' | sort -u)
targets+=(qv-readme-blocks)
cmake --build "$tree" -j "$jobs" --target "${targets[@]}"

cat > "$tree/tsan.supp" <<'EOF'
# Only what happens inside Qt itself, the glib loop it runs on and the X client libraries under
# its xcb platform: their code is not instrumented, so their own locking is invisible, and their
# internals and threads (the offscreen and xcb platforms, the xcb event reader, D-Bus, the glib
# loop's wake-up descriptor, Xlib's display lock, which libX11 takes and libXrender releases)
# would report races that are none. Each line names the calls made from inside one of those
# libraries (called_from_lib), or threads they start, never a function or a stack of ours: a
# race with a Qt frame in our own code's stack is still reported. A line matches one library
# file only (a second match stops the run), so each X library has its own.
called_from_lib:libQt6Core.so
called_from_lib:libQt6Gui.so
called_from_lib:libQt6DBus.so
called_from_lib:libQt6XcbQpa.so
called_from_lib:libqxcb.so
called_from_lib:libxcb.so
called_from_lib:libX11.so
called_from_lib:libX11-xcb.so
called_from_lib:libXrender.so
called_from_lib:libXcursor.so
called_from_lib:libXfixes.so
called_from_lib:libXext.so
called_from_lib:libXi.so
called_from_lib:libglib-2.0.so
thread:libQt6Core.so
EOF

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/$tree/tsan.supp"
export QT_QPA_PLATFORM=offscreen QV_SOURCE_DIR="$PWD" QV_BINARY_DIR="$PWD/$tree"
cd "$tree"
# The terminal program's tests are not built here; ctest lists them as not built.
ctest --output-on-failure -j "$jobs" --timeout 900 -E '_NOT_BUILT$|^clang14[.]' "$@"
