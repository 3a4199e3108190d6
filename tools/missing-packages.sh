#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints, one a line, each dependency given (Debian's notation without
# blanks, as tools/depends.awk writes it: name, name(>=3.25), a|b(<<6.5))
# that no installed package meets.
#
#   tools/missing-packages.sh DEPENDENCY...
set -f

# Whether ALTERNATIVE (name or name(OPversion)) is installed.
installed() {
    name=${1%%(*}
    version=$(dpkg-query -W -f='${Status} ${Version}\n' "$name" 2>/dev/null | sed -n 's/^install ok installed //p')
    [ -n "$version" ] || return 1
    case $1 in
    *"("*)
        relation=${1#*(}
        relation=${relation%)}
        operator=$(expr "$relation" : '\([<>=]*\)')
        dpkg --compare-versions "$version" "$operator" "${relation#"$operator"}"
        ;;
    esac
}

for dependency in "$@"; do
    met=
    IFS='|'
    for alternative in $dependency; do
        if installed "$alternative"; then met=1; break; fi
    done
    unset IFS
    [ -n "$met" ] || echo "$dependency"
done
