#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as .clang-format says; prints the
# places that are not and fails. Fix them with clang-format -i.
#   check_format.sh SOURCE_DIRECTORY
set -euo pipefail
cd "$1"
mapfile -t sources < <(find app ui toolkit tests bench desktop -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}"
echo "PASS: the sources are laid out as .clang-format says"
