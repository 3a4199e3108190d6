#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The measurements that need a real X server, each on an Xvfb of its own:
# one caption change and one whole 3840 x 2160 picture, and one reversal,
# with its captions, repaint and upload, each beside a bare window that shows
# the same pixels through MIT-SHM (Google Benchmark, medians of five runs);
# then, on a 3840 x 2160 screen, the
# real program from its start to the first complete picture, and from "Okay"
# with "Maximize screen" to the maximized picture, and a bare window of the
# same size from its start to its event loop, the start's floor (medians of
# RUNS runs).
#
#   bench/on-x.sh [BUILD] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
server=

start_x() { # WIDTH HEIGHT
    # Xvfb picks a display number no other server holds and writes it, with
    # a line break, once it takes connections.
    : >"$folder/display"
    # -noreset: a client that connects while the server starts afresh, as it
    # does each time its last client leaves, is dropped.
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp -noreset 3>"$folder/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 200); do
        if read -r number <"$folder/display"; then
            display=:$number
            return
        fi
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    echo "Xvfb did not start" >&2
    exit 1
}
stop_x() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
folder=$(mktemp -d)
trap 'stop_x; rm -rf "$folder"' EXIT

# Room for the program's 3840 x 2160 window and, beside it, the floor's.
start_x 7800 2300
echo "Goals: a caption at most 5 us; a 3840 x 2160 picture, and a reversal, at most 30 ms each and at most 1.5"
echo "times the floor's: a bare Xlib window that shows the same pixels through MIT-SHM."
# Medians of five runs: the first iterations on a fresh server touch new memory.
DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/bench/quenbarrow-bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
stop_x

"$build/tools/quenbarrow-digits" "$folder/QUENBARROW.DIG" >/dev/null
start_x 3840 2160
DISPLAY=$display "$build/bench/quenbarrow-first-picture" "$(realpath "$build/quenbarrow")" "$folder" "$runs" \
    "$(realpath "$build/bench/quenbarrow-bare-window")"
