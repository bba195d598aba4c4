#!/usr/bin/env bash
# The player's game records its session into the user's data folder (replays/last.replay); replayed
# headless, it ends where the session ended, with the same trace hash.
# Usage: play_replay.sh SHORELINE SCRIPT
set -euo pipefail
shoreline=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
XDG_DATA_HOME="$work" "$shoreline" --store "$work/settings.db" --script "$script" play 1 >"$work/play.txt"
test -f "$work/shoreline/replays/last.replay"
"$shoreline" replay "$work/shoreline/replays/last.replay" >"$work/out.txt"
cat "$work/out.txt"
grep -q ': the same as the recording$' "$work/out.txt"
# The session drove and paused: the replay's end is not the start.
if grep -q 'player at (0.000, 0.918, -10.003)' "$work/out.txt"; then
  echo "the replay did not drive" >&2
  exit 1
fi
