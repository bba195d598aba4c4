#!/usr/bin/env bash
# Best times and stars across a restart: two runs of the game, one after the other, on one store file.
# Usage: best_times.sh SHORELINE FOLDER_OF_THE_SCRIPTS
set -euo pipefail
shoreline=$1
here=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$shoreline" --store "$work/settings.db" run "$here/best_times_first.scn"
"$shoreline" --store "$work/settings.db" run "$here/best_times_again.scn"
