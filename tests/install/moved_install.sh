#!/usr/bin/env bash
# Installs the built game into a temporary prefix, moves the whole folder elsewhere, and runs `check` and a
# scenario from the moved copy, then plays two frames offscreen: an installed game must find its content
# and its windowed part wherever it is put.
# Usage: moved_install.sh BUILD_DIR SCENARIO
set -euo pipefail
build=$1
scenario=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/first" >/dev/null
# The desktop finds the game: its entry (naming the installed icon), the icon, the software-centre
# description, and the licences beside it.
for f in share/applications/org.shoreline.Shoreline.desktop share/metainfo/org.shoreline.Shoreline.metainfo.xml \
         share/icons/hicolor/256x256/apps/org.shoreline.Shoreline.png share/doc/shoreline/LICENSE \
         share/doc/shoreline/licenses/README.md; do
  [ -s "$work/first/$f" ] || { echo "moved_install.sh: $f is not installed" >&2; exit 1; }
done
grep -qx 'Icon=org.shoreline.Shoreline' "$work/first/share/applications/org.shoreline.Shoreline.desktop"
grep -q '<release version="[0-9][0-9.]*"' "$work/first/share/metainfo/org.shoreline.Shoreline.metainfo.xml"
mv "$work/first" "$work/moved"
cd "$work"   # away from the source and build trees
"$work/moved/bin/shoreline" check
"$work/moved/bin/shoreline" --version | grep -qx 'shoreline [0-9][0-9.]*'
"$work/moved/bin/shoreline" --store :memory: run "$scenario"
# The windowed part is found beside the moved copy too (drawn offscreen, silent).
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$work/moved/bin/shoreline" --store :memory: play --frames 2
