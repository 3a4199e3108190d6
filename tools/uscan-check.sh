#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the upstream tarball `make package` made is, byte for byte, the
# one uscan makes of the release: the commit make package archived is tagged
# as the release in a repository of its own, and uscan fetches it there with
# debian/watch's options, as it would from the project's repository.
#
#   tools/uscan-check.sh PACKAGE_BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
package_build=$(realpath "$1")
upstream=$(dpkg-parsechangelog -S Version | sed 's/-[^-]*$//')
commit=$(cat "$package_build/upstream-commit")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

git init -q --bare "$scratch/upstream.git"
git push -q "$scratch/upstream.git" "$commit:refs/tags/v$upstream"
mkdir -p "$scratch/source/debian" "$scratch/tarballs"
cp debian/changelog "$scratch/source/debian/"
# The same watch file, with the repository's address replaced.
sed -E "s|^([[:space:]]*)[a-z]+://[^[:space:]]+|\1$scratch/upstream.git|" debian/watch >"$scratch/source/debian/watch"
grep -q "$scratch/upstream.git" "$scratch/source/debian/watch" || { echo "no repository address in debian/watch" >&2; exit 1; }
(cd "$scratch/source" && uscan --download-version "$upstream" --destdir "$scratch/tarballs") >"$scratch/uscan.log" 2>&1 ||
    { cat "$scratch/uscan.log" >&2; exit 1; }
if cmp "$scratch/tarballs/quenbarrow-$upstream.tar.xz" "$package_build/quenbarrow_$upstream.orig.tar.xz"; then
    echo "uscan's tarball of v$upstream is make package's, byte for byte"
else
    echo "uscan's tarball of v$upstream differs from make package's" >&2
    exit 1
fi
