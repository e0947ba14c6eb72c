#!/usr/bin/env bash
# Set-up on Debian 12, as root: installs the Debian packages the project needs (only those missing),
# then configures and builds. Afterwards build/PlugIn is the installation folder.
#
#   bash tools/setup.sh              release build in build/
#   bash tools/setup.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
#                                    (its generated data comes from build/, made there if missing)
set -euo pipefail
cd "$(dirname "$0")/.."

release_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
build_dir=build
cmake_args=("${release_args[@]}")
if [[ "${1:-}" == "--sanitize" ]]; then
  build_dir=build-sanitize
  cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DNDM_SANITIZE=ON -DNDM_BENCHMARKS=OFF)
fi

# The tool chain and libraries of every component; tools/packages.txt lists the rest.
packages=(g++ cmake ninja-build pkg-config python3 libxml2-dev libgtest-dev libgmock-dev libbenchmark-dev)
while read -r line; do
  line="${line%%#*}"
  for p in $line; do packages+=("$p"); done
done < tools/packages.txt

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
  # Nothing to install; refresh the package lists if the network allows, but do not depend on it.
  apt-get update >/dev/null 2>&1 || true
fi

if [[ -x tools/build-data.sh ]]; then
  bash tools/build-data.sh "$build_dir"
fi

if [[ "$build_dir" == build-sanitize ]]; then
  # The generated data (reading dictionaries, MeCab's dictionary) does not depend on the sanitizers:
  # the sanitizer build copies the release build's, which that build generates when it lacks them.
  if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -G Ninja "${release_args[@]}"
  fi
  cmake_args+=(-DNDM_DATA_FROM="$PWD/build")
fi

cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}"
ninja -C "$build_dir"
