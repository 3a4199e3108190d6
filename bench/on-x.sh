#!/usr/bin/env bash
# Runs the benchmarks that need a real X server on an Xvfb of their own,
# large enough for a 3840 x 2160 window: one caption change, and one whole
# picture with its captions, its repaint and the upload to the server.
set -euo pipefail
bench=${1:-build/bench/quenbarrow-bench}
shift || true
display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 3900x2300x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=$display QT_QPA_PLATFORM=xcb "$bench" "$@"
