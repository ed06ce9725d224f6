#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and runs every test
# twice: in a plain build with GCC (build-test/) and, with Clang, under AddressSanitizer with
# LeakSanitizer and UndefinedBehaviorSanitizer (build-asan/), where any sanitizer report fails
# its test. Two compilers check the code, and Clang makes the sanitizer build in about half
# GCC's time. Both builds are made before either is tested, while what only the tests use
# installs.
#   SPLITPANES_SANITIZE=OFF  only the plain build
#   SPLITPANES_SANITIZE=ON   only the sanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."

case "${SPLITPANES_SANITIZE:-}" in
    OFF) builds=(build-test) ;;
    ON) builds=(build-asan) ;;
    *) builds=(build-test build-asan) ;;
esac

scripts/deps.sh build
# The Qt that every test of this run uses, named once in the log.
echo "Qt $(/usr/lib/qt6/bin/qtpaths6 --qt-version) on $(. /etc/os-release && echo "$PRETTY_NAME")"
# The rest installs while the plain build compiles: Clang first, so that the sanitizer build
# can start as soon as the plain one is made. An install is never cut short: the script waits
# for it on every way out.
packages_log=$(mktemp)
clang_ready=$packages_log.clang
{ scripts/deps.sh sanitizer && touch "$clang_ready"; scripts/deps.sh test; } >"$packages_log" 2>&1 &
packages_pid=$!
packages_installed() {
    [ -n "$packages_pid" ] || return 0
    local rc=0
    wait "$packages_pid" || rc=$?
    packages_pid=
    cat "$packages_log"
    rm -f "$packages_log" "$clang_ready"
    [ "$rc" -eq 0 ] || { echo "installing the test packages failed" >&2; exit 1; }
}
trap packages_installed EXIT
clang_installed() {
    while [ ! -e "$clang_ready" ] && kill -0 "$packages_pid" 2>/dev/null; do
        sleep 0.2
    done
    # Without the mark the install has ended, and has put Clang in or failed.
    [ -e "$clang_ready" ] || packages_installed
}

for build in "${builds[@]}"; do
    start=$SECONDS
    sanitize=OFF compiler=g++
    if [ "$build" = build-asan ]; then
        sanitize=ON compiler=clang++
        clang_installed
    fi
    # Debug information as line tables only (-g1): reports still name file and line, and each
    # file compiles a fifth faster than with full debug information.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
          -DCMAKE_CXX_COMPILER="$compiler" -DSPLITPANES_WERROR=ON -DSPLITPANES_SANITIZE="$sanitize" >/dev/null
    # Below the package install in priority, so that the install ends before the builds do
    # and the tests need not wait for it.
    nice -n 10 cmake --build "$build"
    echo "$build: built in $((SECONDS - start)) s"
done
packages_installed

# Both builds run to the end, so that one run shows every failure, and the last lines name
# each failed test, so that even the tail of a long log says what failed. Tests run side by
# side: each has its displays, buses and files to itself.
failed=()
for build in "${builds[@]}"; do
    start=$SECONDS
    # The list CTest keeps for --rerun-failed, as "number:name" lines. Were it ever missing,
    # the last line would name the build alone.
    failed_list=$build/Testing/Temporary/LastTestsFailed.log
    rm -f "$failed_list"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ||
        failed+=("$build: $(cut -d: -f2- "$failed_list" 2>/dev/null | paste -sd ' ' || true)")
    echo "$build: tested in $((SECONDS - start)) s"
done
if [ ${#failed[@]} -gt 0 ]; then
    printf 'tests failed in %s\n' "${failed[@]}" >&2
    exit 1
fi
