#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lays out the C++ sources with clang-format by the top's .clang-format
# (`make format`); with --check it changes nothing, names every file whose
# layout differs and fails (CI's format check).
#
#   tools/format.sh [--check]
#
# It covers every tracked .cpp and .h file but those listed below, which keep
# their hand layout until someone formats them (`clang-format -i FILE`) and
# takes them off the list.
set -euo pipefail
cd "$(dirname "$0")/.."

not_yet_formatted=(
    bench/first_picture.cpp
    bench/quenbarrow_bench.cpp
    tests/e2e/desktop_test.cpp
    tests/e2e/dialog_e2e_test.cpp
    tests/soak/desktop_soak_test.cpp
    tests/tools/digits_tool_test.cpp
    tests/unit/loader_test.cpp
    toolkit/native/X11.cpp
)

covered=()
while IFS= read -r file; do
    [[ " ${not_yet_formatted[*]} " == *" $file "* ]] || covered+=("$file")
done < <(git ls-files '*.cpp' '*.h')

if [[ ${1:-} == --check ]]; then
    # Layouts differ a little from one clang-format release to the next.
    clang-format --dry-run --Werror "${covered[@]}" || {
        echo "laid out otherwise than $(clang-format --version | head -1) would; make format lays them out" >&2
        exit 1
    }
else
    clang-format -i "${covered[@]}"
fi
