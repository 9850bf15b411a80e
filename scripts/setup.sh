#!/usr/bin/env bash
# Installs the Debian packages Torvix needs for "play" or for "test", and says what is missing when it cannot.
set -euo pipefail

mode=${1:-test}

build=(cmake ninja-build g++ python3)
cross=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64)
case "$mode" in
play) wanted=("${build[@]}" "${cross[@]}" xvfb) ;;
test)
    wanted=("${build[@]}" "${cross[@]}" libgtest-dev libgmock-dev googletest libbenchmark-dev
        clang-14 libclang-rt-14-dev clang-format xvfb xdotool imagemagick x11-utils zlib1g-dev)
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo=(sudo)
    else
        echo "Missing Debian packages (run as root to install them): ${missing[*]}" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q "${missing[@]}"; }; then
    echo "Could not install these Debian packages: ${missing[*]}" >&2
    exit 1
fi
