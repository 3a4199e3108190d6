#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a screen reader hears of the program on a real X server, read over
# AT-SPI as Orca reads it: the configuration dialog as a dialog, each of its
# controls by its text or its label, and the picture by its name. Runs in a
# D-Bus session of its own (dbus-run-session), with the accessibility bus in
# a runtime folder of its own.
set -u
. "$(dirname "$0")/../../support/captions.sh"
program=$(realpath "$1")
names=$(dirname "$(realpath "$0")")/accessibility_names.py
folder=$(mktemp -d)
server=
started=
trap 'test -n "$started" && kill "$started" 2>/dev/null && wait "$started"; test -n "$server" && kill "$server" 2>/dev/null; rm -rf "$folder"' EXIT
printf '31415926535897932384626433832795' >"$folder/QUENBARROW.DIG"
mkdir -m 700 "$folder/runtime"
export XDG_RUNTIME_DIR=$folder/runtime

exec {numbers}<> <(:)
Xvfb -displayfd "$numbers" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
read -r -t 20 number <&"$numbers"
exec {numbers}>&-
export DISPLAY=:$number

# The bus a screen reader listens on, started before the program: Qt joins
# it when it is there, and does not start it itself.
dbus-update-activation-environment XDG_RUNTIME_DIR DISPLAY
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null || {
    echo "FAILED: no accessibility bus (at-spi2-core)"
    exit 1
}

(cd "$folder" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>"$folder/errors" >/dev/null) &
started=$!

# Polls COMMAND... until it succeeds, for a minute at most: a loaded machine
# may take that long to start the program.
await() {
    local until=$((SECONDS + 60))
    while [ $SECONDS -lt $until ]; do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$started" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
if ! await xdotool search --name "$painted_caption"; then
    echo "FAILED: no picture shown; the program said:"; cat "$folder/errors"; exit 1
fi
main=$(xdotool search --name "$painted_caption" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) key Escape
if ! await xdotool search --onlyvisible --name "$dialog_title"; then
    echo "FAILED: ESC opened no dialog; the program said:"; cat "$folder/errors"; exit 1
fi

# The program's windows reach the bus a little after the screen.
until=$((SECONDS + 60))
while [ $SECONDS -lt $until ]; do
    /usr/bin/python3 "$names" "$started"
    status=$?
    [ "$status" = 2 ] || exit "$status"
    sleep 0.1
done
echo "FAILED: the program's dialog never reached the accessibility bus"
exit 1
