#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's screenshots from the real program under Xvfb: the main
# window, 640 x 480, with a finished picture, and the configuration dialog.
#
#   tools/screenshot.sh [BUILD]    (default: build; needs xvfb, xdotool, imagemagick)
#
# Writes docs/screenshot-main.png and docs/screenshot-dialog.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. support/captions.sh

build=${1:-build}
for tool in xvfb-run xdotool import; do
    command -v $tool >/dev/null || { echo "screenshot.sh: needs $tool (packages xvfb, xdotool, imagemagick)" >&2; exit 1; }
done
[ -x "$build/quenbarrow" ] || { echo "screenshot.sh: no $build/quenbarrow; run make build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/quenbarrow-digits" "$work/QUENBARROW.DIG"
program=$(realpath "$build/quenbarrow")
docs=$(realpath docs)

# The steps inside the X session; each wait polls the window's title,
# bounded by a timeout.
cat > "$work/shoot.sh" <<'SESSION'
set -euo pipefail
program=$1 docs=$2

wait_for_title() { # wait_for_title WINDOW PATTERN [NOT-THIS-TITLE]
    for _ in $(seq 600); do
        title=$(xdotool getwindowname "$1" 2>/dev/null || true)
        if [[ $title =~ $2 && $title != "${3:-}" ]]; then return 0; fi
        sleep 0.1
    done
    echo "screenshot.sh: timed out waiting for '$2'" >&2
    return 1
}

"$program" &
window=$(xdotool search --sync --name "$painted_caption" | head -1)
before=$(xdotool getwindowname "$window")
xdotool windowsize "$window" 640 480
wait_for_title "$window" "$painted_caption" "$before"
import -window "$window" "$docs/screenshot-main.png"

xdotool key --window "$window" Escape
dialog=$(xdotool search --sync --name "$dialog_title" | head -1)
sleep 0.5 # let the dialog paint its controls once
import -window "$dialog" "$docs/screenshot-dialog.png"
kill %1
SESSION
(cd "$work" && xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/shoot.sh" "$program" "$docs")

# Two colours need no more than a palette; keeps the files small.
for shot in docs/screenshot-main.png docs/screenshot-dialog.png; do
    import_size=$(identify -format '%wx%h' "$shot")
    convert "$shot" -strip -define png:exclude-chunks=date,time +dither -colors 32 "PNG8:$shot"
    echo "$shot: $import_size, $(stat -c %s "$shot") bytes"
done
