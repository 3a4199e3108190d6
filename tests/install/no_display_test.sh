#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Started outside any graphical session, the program says so in one line on
# stderr and ends with status 1, instead of Qt's abort.
set -u
program=$1
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>"$errors" >/dev/null
status=$?
failed=0
if [ "$status" != 1 ]; then echo "FAILED: exit status $status, expected 1"; failed=1; fi
if [ "$(wc -l <"$errors")" != 1 ] || ! grep -q "graphical session" "$errors"; then
    echo "FAILED: expected one line about the graphical session, got:"; cat "$errors"; failed=1
fi
exit $failed
