#!/usr/bin/env bash
# The playtest's autopilot runs of several levels (road vehicles, a valet opening, the jet ski, the boats,
# the fire truck, a run of pickups) are recorded as their inputs and replayed headless: each replay must
# end where its run ended, with the same hash of its trace. A recording of another version, and one whose
# inputs were changed, must be refused.
# A script's run, recorded from its first load, replays the same way.
# Usage: record_replay.sh SHORELINE SCENARIO
set -euo pipefail
shoreline=$1
scenario=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$shoreline" --record "$work" playtest 1 3 8 13 21 25 34 39 40 >"$work/playtest.txt"
for level in 1 3 8 13 21 25 34 39 40; do
  if ! "$shoreline" replay "$work/Level$level.replay" >"$work/out.txt" 2>&1; then
    cat "$work/out.txt"
    echo "Level$level: the replay differs from its recording" >&2
    exit 1
  fi
  grep -q ': the same as the recording$' "$work/out.txt"
done

# Another version is refused, and says so.
sed -E 's/"version":1([,}])/"version":99\1/' "$work/Level1.replay" >"$work/other.replay"
if "$shoreline" replay "$work/other.replay" >"$work/out.txt" 2>&1; then
  echo "a replay of version 99 was played" >&2
  exit 1
fi
grep -q 'recorded by version 99 .* replays version 1 only' "$work/out.txt"

# One more drive input at the start: the run goes otherwise and the hash tells.
sed 's/"car":\[\[/"car":[[1.0,1.0,0.0,0],[/' "$work/Level1.replay" >"$work/changed.replay"
if "$shoreline" replay "$work/changed.replay" >"$work/out.txt" 2>&1; then
  echo "a changed recording replayed as the same" >&2
  exit 1
fi
grep -q 'did not play the same as it was recorded' "$work/out.txt"
"$shoreline" --record "$work/script.replay" run "$scenario" >"$work/out.txt"
grep -q 'recorded .* frames into' "$work/out.txt"
"$shoreline" replay "$work/script.replay" >"$work/out.txt"
grep -q ': the same as the recording$' "$work/out.txt"
echo "replays of 9 levels and a script match their recordings"
