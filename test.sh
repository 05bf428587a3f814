#!/usr/bin/env bash
# Installs what the build needs, builds Garagio with its tests and runs every test.
#   ./test.sh              the ordinary build, in build/test
#   ./test.sh --sanitize   the same under AddressSanitizer and UndefinedBehaviorSanitizer, in build/asan
set -euo pipefail
cd "$(dirname "$0")"

sanitize=OFF
dir=build/test
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=ON
  dir=build/asan
fi

scripts/deps.sh
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGARAGIO_BUILD_TESTS=ON -DGARAGIO_SANITIZE=$sanitize >/dev/null
cmake --build "$dir" -j2

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0
# use_tls=0: LeakSanitizer's own tracer crashes on the thread-local block of a library that was
# unloaded and loaded again (the engine's client library is, when a test reconnects).
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0:use_tls=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The suites that run on both back ends need a database server: a throw-away cluster on a local
# socket for this run (unless one is named already), stopped at the end.
if [ -z "${GARAGIO_TEST_SERVER:-}" ]; then
  eval "$(scripts/pg-test-cluster.sh start)"
  trap 'scripts/pg-test-cluster.sh stop "$GARAGIO_TEST_SERVER_DIR"' EXIT
fi
ctest --test-dir "$dir" --output-on-failure -j2
