#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lays out every tracked C++ source with clang-format by the top's
# .clang-format (`make format`); with --check it changes nothing, names every
# file whose layout differs and fails (CI's format check).
#
#   tools/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
# A fresh machine has no clang-format: make installs it, or says how.
command -v clang-format >/dev/null || make --no-print-directory deps-format

mapfile -t sources < <(git ls-files '*.cpp' '*.h')

if [[ ${1:-} == --check ]]; then
    # Layouts differ a little from one clang-format release to the next.
    clang-format --dry-run --Werror "${sources[@]}" || {
        echo "laid out otherwise than $(clang-format --version | head -1) would; make format lays them out" >&2
        exit 1
    }
else
    clang-format -i "${sources[@]}"
fi
