#!/bin/sh
# Builds the Debian packages from a copy of the source in OUT/ (dpkg-buildpackage
# writes its results beside the folder it builds in, and the copy keeps the
# worktree's own build folders out), then runs lintian on them. The .debs end
# up in OUT/. Needs no network: only the build dependencies in debian/control.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-build-deb}" && cd "${1:-build-deb}" && pwd)
jobs=${JOBS:-$(nproc)}
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
src=$out/pitapitabox-$version

rm -rf "$src" "$out"/*.deb "$out"/*.ddeb "$out"/*.buildinfo "$out"/*.changes
mkdir -p "$src"
# What the source holds: the tracked files (and new ones not yet ignored) in a
# checkout, everything but build folders in an unpacked tarball.
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -cf -) | tar -C "$src" -xf -
else
  (cd "$root" && tar --exclude='./build' --exclude='./build-*' -cf - .) | tar -C "$src" -xf -
fi

cd "$src"
start=$(date +%s)
DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1 ||
  { tail -40 "$out/build.log"; echo "build-deb: dpkg-buildpackage failed (log: $out/build.log)" >&2; exit 1; }
echo "build-deb: packages built in $(($(date +%s) - start)) s"
cd "$out"
rm -rf "$src"
ls *.deb
# Errors and warnings fail the build; informational tags are shown.
lintian --fail-on error,warning --display-info --suppress-tags-from-file /dev/null ./*.changes
