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
mv "$work/first" "$work/moved"
cd "$work"   # away from the source and build trees
"$work/moved/bin/shoreline" check
"$work/moved/bin/shoreline" --store :memory: run "$scenario"
# The windowed part is found beside the moved copy too (drawn offscreen, silent).
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$work/moved/bin/shoreline" --store :memory: play --frames 2
