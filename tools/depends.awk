# SPDX-License-Identifier: MIT
# The package names in the Depends fields of a Debian control file
# (debian/control, debian/tests/control), one a line: without versions,
# architectures and build profiles, and without substitutions (${...},
# @...@) and the packages built here, quenbarrow and quenbarrow-data; of
# alternatives, the first. The Makefile installs them.
/^#/ { next }
/^[A-Za-z-]+:/ { take = ($1 == "Depends:") }
take {
    sub(/^Depends:/, "")
    gsub(/\([^)]*\)|<[^>]*>|\[[^]]*\]/, "")
    n = split($0, names, ",")
    for (i = 1; i <= n; i++) {
        sub(/\|.*/, "", names[i])
        gsub(/[ \t]/, "", names[i])
        if (names[i] ~ /^[a-z0-9][a-z0-9.+-]*$/ && names[i] !~ /^quenbarrow(-data)?$/)
            print names[i]
    }
}
