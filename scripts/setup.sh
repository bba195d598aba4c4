#!/usr/bin/env bash
# Installs the Debian packages Shoreline needs (quietly, and only what is missing), then configures and
# builds one preset.  Usage: scripts/setup.sh [debug|release|asan]
set -euo pipefail
preset=${1:-release}
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config ccache clang-format
          libbullet-dev libsqlite3-dev nlohmann-json3-dev libglm-dev libspdlog-dev libfmt-dev
          libsdl2-dev libopenal-dev libstb-dev libepoxy-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libtinygltf-dev libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri
          # The browser build and its test (scripts/web.sh): the compiler, the tools that unpack Debian's
          # sources and make SQLite's single file, and the browser.
          emscripten dpkg-dev tcl chromium)
# Node.js and npm run the browser test; a machine that has them from elsewhere keeps its own.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
# The browser build compiles some libraries from Debian's source packages (apt-get source), which needs
# deb-src entries; a fresh machine may list only binary ones. They mirror the binary entries.
updated=0
if ! grep -Eqs '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources; then
  echo "setup: adding deb-src entries for apt-get source"
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/shoreline-deb-src.sources >/dev/null
  else
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/shoreline-deb-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  ((updated)) || "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser test's npm packages (package.json, package-lock.json), installed when missing or changed.
if ! cmp -s package-lock.json node_modules/.shoreline-installed-lock.json; then
  echo "setup: installing the npm packages of the browser test"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json node_modules/.shoreline-installed-lock.json
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
