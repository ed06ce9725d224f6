#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and runs every test.
#   SPLITPANES_SANITIZE=ON  builds and tests with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
sanitize=${SPLITPANES_SANITIZE:-OFF}
build=build-test
[ "$sanitize" = ON ] && build=build-asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPLITPANES_WERROR=ON \
      -DSPLITPANES_SANITIZE="$sanitize" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --timeout 600
