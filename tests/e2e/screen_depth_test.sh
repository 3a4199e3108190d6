#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On an X screen Qt cannot paint on (8 bits a pixel) the program says so in
# one line on stderr and ends with status 1, instead of crashing at its first
# paint; on 15-, 16- and 30-bit screens it starts and shows its picture.
set -u
. "$(dirname "$0")/../../support/captions.sh"
program=$(realpath "$1")
folder=$(mktemp -d)
server=
trap 'test -n "$server" && kill "$server" 2>/dev/null; rm -rf "$folder"' EXIT
printf '31415926535897932384626433832795' >"$folder/QUENBARROW.DIG"
failed=0

# Starts Xvfb with a screen of DEPTH bits; sets display and server.
start_x() {
    exec {numbers}<> <(:)
    Xvfb -displayfd "$numbers" -screen 0 "1280x1024x$1" -nolisten tcp >/dev/null 2>&1 &
    server=$!
    read -r -t 20 number <&"$numbers"
    exec {numbers}>&-
    display=:$number
}
stop_x() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=; }

start_x 8
(cd "$folder" && DISPLAY=$display QT_QPA_PLATFORM=xcb timeout 60 "$program" 2>"$folder/errors" >/dev/null)
status=$?
grep -v '^QStandardPaths' "$folder/errors" >"$folder/said"
if [ "$status" != 1 ]; then echo "FAILED: 8 bits: exit status $status, expected 1"; failed=1; fi
if [ "$(wc -l <"$folder/said")" != 1 ] || ! grep -q "has 8 bits a pixel.*of 15 bits a pixel or more" "$folder/said"; then
    echo "FAILED: 8 bits: expected one line about the screen's 8 bits a pixel and the 15 it takes, got:"; cat "$folder/said"; failed=1
fi
stop_x

for depth in 15 16 30; do
    start_x "$depth"
    (cd "$folder" && exec env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program" 2>"$folder/errors" >/dev/null) &
    started=$!
    shown=0
    for _ in $(seq 200); do
        if DISPLAY=$display xdotool search --name "$painted_caption" >/dev/null 2>&1; then shown=1; break; fi
        kill -0 "$started" 2>/dev/null || break
        sleep 0.05
    done
    if [ "$shown" != 1 ]; then
        echo "FAILED: $depth bits: no picture shown; the program said:"; cat "$folder/errors"; failed=1
    fi
    kill "$started" 2>/dev/null; wait "$started" 2>/dev/null
    stop_x
done
exit $failed
