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
    Unit2/Unit2.cpp
    Unit2/Unit2.h
    app/Icon.cpp
    bench/first_picture.cpp
    bench/quenbarrow_bench.cpp
    digits/TextFile.cpp
    pi/pi.cpp
    tests/cycle/CycleFixture.cpp
    tests/cycle/CycleFixture.h
    tests/cycle/cycle_test.cpp
    tests/cycle/dialog_test.cpp
    tests/cycle/flow_test.cpp
    tests/cycle/input_test.cpp
    tests/e2e/desktop_test.cpp
    tests/e2e/dialog_e2e_test.cpp
    tests/picture/PictureFixture.cpp
    tests/picture/bounds_test.cpp
    tests/picture/device_pixels_test.cpp
    tests/picture/draw_runs_test.cpp
    tests/picture/drawing_surface_test.cpp
    tests/picture/painter_test.cpp
    tests/soak/desktop_soak_test.cpp
    tests/soak/soak_test.cpp
    tests/toolkit/application_test.cpp
    tests/toolkit/key_release_test.cpp
    tests/toolkit/timer_test.cpp
    tests/toolkit/window_sizer_test.cpp
    tests/tools/digits_tool_test.cpp
    tests/unit/convert_test.cpp
    tests/unit/loader_test.cpp
    tests/unit/program_state_test.cpp
    toolkit/forms/GridWidget.cpp
    toolkit/forms/StringGrid.h
    toolkit/native/X11.cpp
    tools/quenbarrow-digits.cpp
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
