#!/usr/bin/env bash
# Installs the Debian packages Shoreline needs (quietly, and only what is missing), then configures and
# builds one preset.  Usage: scripts/setup.sh [debug|release|asan]
set -euo pipefail
preset=${1:-release}
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config ccache clang-format
          libbullet-dev libsqlite3-dev nlohmann-json3-dev libglm-dev libspdlog-dev libfmt-dev
          libsdl2-dev libopenal-dev libstb-dev libepoxy-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
          libtinygltf-dev libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
