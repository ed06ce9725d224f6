#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and runs every test
# twice: in a plain build with GCC (build-test/) and, with Clang, under AddressSanitizer with
# LeakSanitizer and UndefinedBehaviorSanitizer (build-asan/), where any sanitizer report fails
# its test. Two compilers check the code, and Clang makes the sanitizer build in about half
# GCC's time.
#   SPLITPANES_SANITIZE=OFF  only the plain build
#   SPLITPANES_SANITIZE=ON   only the sanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build
# What only the tests and the sanitizer build's Clang use installs while the plain build
# compiles. An install is never cut short: the script waits for it on every way out.
packages_log=$(mktemp)
scripts/deps.sh test >"$packages_log" 2>&1 &
packages_pid=$!
test_packages_ready() {
    [ -n "$packages_pid" ] || return 0
    local rc=0
    wait "$packages_pid" || rc=$?
    packages_pid=
    cat "$packages_log"
    rm -f "$packages_log"
    [ "$rc" -eq 0 ] || { echo "installing the test packages failed" >&2; exit 1; }
}
trap 'test_packages_ready' EXIT
case "${SPLITPANES_SANITIZE:-}" in
    OFF) builds=(OFF) ;;
    ON) builds=(ON) ;;
    *) builds=(OFF ON) ;;
esac
failed=()
for sanitize in "${builds[@]}"; do
    build=build-test compiler=g++
    [ "$sanitize" = ON ] && build=build-asan compiler=clang++
    start=$SECONDS
    [ "$sanitize" = OFF ] || test_packages_ready
    # Debug information as line tables only (-g1): reports still name file and line, and each
    # file compiles a fifth faster than with full debug information.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
          -DCMAKE_CXX_COMPILER="$compiler" -DSPLITPANES_WERROR=ON -DSPLITPANES_SANITIZE="$sanitize" >/dev/null
    cmake --build "$build"
    test_packages_ready
    # Both builds run to the end, so that one run shows every failure. Tests run side by side:
    # each has its displays, buses and files to itself.
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || failed+=("$build")
    echo "$build: built and tested in $((SECONDS - start)) s"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "tests failed in: ${failed[*]}" >&2
    exit 1
fi
