#!/usr/bin/env bash
# Writes the build list (content/build.json) and a placeholder scene for every level that has none yet
# (content/scenes/levels/LevelN.json: one root object "Level N"). Existing level scenes are left alone.
# Usage: scripts/make_placeholder_scenes.sh
set -euo pipefail
cd "$(dirname "$0")/../content"
levels=42
mkdir -p scenes/levels

for ((n = 1; n <= levels; n++)); do
  file=scenes/levels/Level$n.json
  [[ -e $file ]] || printf '{"objects": [{"name": "Level %d"}]}\n' "$n" >"$file"
done

{
  echo '{"scenes": ['
  echo '    {"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json"},'
  for ((n = 1; n <= levels; n++)); do
    echo "    {\"index\": $n, \"name\": \"Level$n\", \"file\": \"scenes/levels/Level$n.json\"},"
  done
  echo '    {"name": "Desert", "file": "scenes/Desert.json"},'
  echo '    {"name": "Mountains", "file": "scenes/Mountains.json"},'
  echo '    {"name": "Valley", "file": "scenes/Valley.json"},'
  echo '    {"name": "Demo", "file": "scenes/Demo.json"},'
  echo '    {"name": "Panels", "file": "scenes/flow/Panels.json"},'
  echo '    {"name": "AdsTest", "file": "scenes/flow/AdsTest.json"},'
  echo '    {"name": "Forward", "file": "scenes/flow/Forward.json"},'
  echo '    {"name": "MissionScenes", "file": "scenes/missions/MissionScenes.json"}'
  echo ']}'
} >build.json
