#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and checks what a desktop needs:
# every file in its place, a desktop entry and AppStream metadata that
# validate, man pages that render cleanly, the release's version and date
# in the man pages and the metadata, the digit file, the installed program
# started as its entry starts it showing a picture, and the command that
# runs it in the working folder when that holds a digit file, else in the
# data folder. The prefix holds a space and shell syntax, which every path
# must keep as they are.
set -uo pipefail
. "$(dirname "$0")/../../support/captions.sh"

build=$1
version=$2       # the project's version and release date
release_date=$3
id=org.quenbarrow.quenbarrow
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/the prefix \$(false) *"
mkdir "$prefix"
passed=0
failed=0

check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}

# The width and the height a PNG file's header gives, as "WxH".
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: install"; echo "0 passed, 1 failed"; exit 1; }

# Exactly these files, no more and no fewer: what upstream owns, without a
# copyright file or changelog, which a distribution adds.
expected_files="bin/quenbarrow
bin/quenbarrow-digits
libexec/quenbarrow/quenbarrow
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/22x22/apps/$id.png
share/icons/hicolor/24x24/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/quenbarrow-digits.1.gz
share/man/man1/quenbarrow.1.gz
share/metainfo/$id.metainfo.xml
share/quenbarrow/QUENBARROW.DIG"
installed_files=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
check "the installed files are exactly the expected ones" test "$installed_files" = "$expected_files"
[ "$installed_files" = "$expected_files" ] || diff <(echo "$expected_files") <(echo "$installed_files")

for file in bin/quenbarrow bin/quenbarrow-digits libexec/quenbarrow/quenbarrow; do
    check "$file is an installed program" test -x "$prefix/$file"
done
for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    check "icon ${size}x${size}" test "$(png_size "$icon" 2>/dev/null)" = "${size}x${size}"
done

svg="$prefix/share/icons/hicolor/scalable/apps/$id.svg"
check "the scalable icon is an SVG document" grep -q '^<svg xmlns="http://www.w3.org/2000/svg"' "$svg"

# Man pages render without a warning from man or groff.
renders_cleanly() {
    local warnings
    warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null) && [ -z "$warnings" ] ||
        { echo "$warnings"; return 1; }
    MANWIDTH=80 man -l "$1" 2>/dev/null | grep -q '^NAME'
}
for page in quenbarrow quenbarrow-digits; do
    check "man page $page renders cleanly" renders_cleanly "$prefix/share/man/man1/$page.1.gz"
    title=$(zcat "$prefix/share/man/man1/$page.1.gz" | grep '^\.TH ')
    check "man page $page names release $version of $release_date" \
        test "$title" = ".TH ${page^^} 1 \"$release_date\" \"Quenbarrow $version\" \"User Commands\""
done

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
# Valid, and with neither errors nor warnings (pedantic notes may stay).
validates_cleanly() {
    local report
    report=$(appstreamcli validate --no-net "$1" 2>&1) && ! grep -E '^(E|W):' <<<"$report" ||
        { echo "$report"; return 1; }
}
check "the AppStream metadata validates" validates_cleanly "$metainfo"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
check "the metadata launches the installed desktop entry" test -n "$launchable" -a -f "$prefix/share/applications/$launchable"
check "the metadata's id is the desktop entry's name" grep -q "^  <id>$id</id>$" "$metainfo"
check "the metadata's first release is $version of $release_date" \
    test "$(grep -m1 '<release ' "$metainfo")" = "    <release version=\"$version\" date=\"$release_date\">"

data="$prefix/share/quenbarrow/QUENBARROW.DIG"
check "the digit file holds 4000000 bytes" test "$(stat -c %s "$data" 2>/dev/null)" = 4000000
check "the digit file begins 31415" test "$(head -c 5 "$data" 2>/dev/null)" = 31415
check "the digit file holds digits only" test "$(tr -d 0-9 < "$data" | wc -c)" = 0

entry="$prefix/share/applications/$id.desktop"
check "the desktop entry validates" desktop-file-validate "$entry"
check "the desktop entry names the installed icon" grep -qx "Icon=$id" "$entry"
check "the desktop entry has keywords" grep -q '^Keywords=.*pi;' "$entry"
folder=$(sed -n 's/^Path=//p' "$entry")
command=$(sed -n 's/^Exec=//p' "$entry")
check "the entry starts the program in its data folder" test "$folder" = "$prefix/share/quenbarrow"
check "the entry runs quenbarrow" test "$command" = quenbarrow

# Started as the entry starts it: by name, from the installed programs, in
# the entry's folder. A picture is done when its caption asks for ESC.
shows_picture() {
    (cd "$folder" && PATH="$prefix/bin:$PATH" xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        '"$command"' & program=$!
        xdotool search --sync --name "$painted_caption" >/dev/null
        found=$?
        kill $program
        exit $found')
}
check "the installed program shows a picture" shows_picture

# The folder the installed program runs in when the command is typed in
# FOLDER (offscreen, so no display is needed): the command replaces itself
# with the program, so the process it starts is the program's.
program="$prefix/libexec/quenbarrow/quenbarrow"
runs_in() { # FOLDER EXPECTED
    local pid folder status=0
    (cd "$1" && QT_QPA_PLATFORM=offscreen exec "$prefix/bin/quenbarrow" >/dev/null 2>&1) &
    pid=$!
    timeout 30 sh -c 'while [ "$(readlink "/proc/$1/exe")" != "$2" ]; do sleep 0.05; done' sh "$pid" "$program" ||
        status=1
    folder=$(readlink "/proc/$pid/cwd")
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ "$status" = 0 ] && [ "$folder" = "$2" ] || { echo "ran in '$folder', expected '$2'"; return 1; }
}
home="$scratch/a home \$HOME"
own="$scratch/its own digits"
mkdir "$home" "$own"
printf 31415926535 >"$own/QUENBARROW.DIG"
check "typed where there is no digit file, the program runs in the data folder" \
    runs_in "$home" "$prefix/share/quenbarrow"
check "typed where there is a digit file, the program runs there" runs_in "$own" "$own"
# Only a regular file or a named pipe is a digit file to run beside; the
# program reads nothing else.
piped="$scratch/digits through a pipe"
mkdir "$piped" && mkfifo "$piped/QUENBARROW.DIG"
check "typed where the digit file is a named pipe, the program runs there" runs_in "$piped" "$piped"
for kind in folder device; do
    other="$scratch/a $kind named QUENBARROW.DIG"
    mkdir "$other"
    case $kind in
    folder) mkdir "$other/QUENBARROW.DIG" ;;
    device) ln -s /dev/null "$other/QUENBARROW.DIG" ;;
    esac
    check "typed where a $kind is named QUENBARROW.DIG, the program runs in the data folder" \
        runs_in "$other" "$prefix/share/quenbarrow"
done

echo "$passed passed, $failed failed"
test "$failed" = 0
