# SPDX-License-Identifier: MIT
# The dependencies in one field of a Debian control file, one a line in
# Debian's notation without blanks (name, name(>=3.25), a|b(<<6.5)): Depends
# (the default) of debian/control or debian/tests/control, or with
# `-v field=Build-Depends` the build dependencies. Architecture
# restrictions are dropped, and so are substitutions (${...}, @...@) and
# the packages built here, quenbarrow and quenbarrow-data.
# `-v profiles="nocheck ..."` names the active build profiles: an entry
# whose restrictions they do not meet (libgtest-dev <!nocheck> under
# nocheck) is left out. debhelper-compat is the debhelper package that
# provides it. The Makefile installs them with apt-get satisfy, which picks
# among alternatives as apt-get build-dep does.
BEGIN {
    if (field == "")
        field = "Depends"
    n = split(profiles, names, " ")
    for (i = 1; i <= n; i++)
        active[names[i]] = 1
}
/^#/ { next }
/^[A-Za-z-]+:/ { take = ($1 == field ":"); sub(/^[A-Za-z-]+:/, "") }
take {
    n = split($0, entries, ",")
    for (i = 1; i <= n; i++) {
        entry = entries[i]
        if (!meets_restrictions(entry))
            continue
        gsub(/<[^>]*>|\[[^]]*\]/, "", entry)
        gsub(/[ \t]/, "", entry)
        if (entry ~ /^debhelper-compat(\(|$)/)
            entry = "debhelper"
        if (entry ~ /^[a-z0-9][a-z0-9.+:~()<>=|-]*$/ && entry !~ /^quenbarrow(-data)?(\(|$)/)
            print entry
    }
}

# An entry without restrictions is always met; with them (<a !b> <c>), when
# every term of one list is: a profile active, a negated one not.
function meets_restrictions(entry,    lists, count, i, terms, t, j, met) {
    count = 0
    while (match(entry, /<[^>]*>/)) {
        lists[++count] = substr(entry, RSTART + 1, RLENGTH - 2)
        entry = substr(entry, RSTART + RLENGTH)
    }
    if (count == 0)
        return 1
    for (i = 1; i <= count; i++) {
        t = split(lists[i], terms, " ")
        met = 1
        for (j = 1; j <= t; j++)
            if (terms[j] ~ /^!/ ? (substr(terms[j], 2) in active) : !(terms[j] in active))
                met = 0
        if (met)
            return 1
    }
    return 0
}
