#!/usr/bin/env bash
# Sets up everything, builds torvix.exe and starts it under Wine in a prefix of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh play

cmake --preset windows >/dev/null
cmake --build --preset windows --target torvix -j "$(nproc)"
exe=$PWD/build/windows/win/torvix.exe

data=${XDG_DATA_HOME:-$HOME/.local/share}/torvix
export WINEPREFIX=$data/prefix
export WINEDEBUG=-all
# Mono and Gecko are not needed and would take minutes to install.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    mkdir -p "$data"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    # Wine's own fonts, for the caption buttons and dialogs.
    ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
fi

# With Direct3D's command-stream thread on, showing a dialog can hang the game for good under Wine; off,
# clicks cost no more. Checked on every start, so that a prefix an older play.sh made gets it too.
if ! grep -q '^"csmt"=dword:00000000' "$WINEPREFIX/user.reg"; then
    wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    # Its desktop process was started without the screen the game gets below.
    wineserver -w
fi

if [[ -z ${DISPLAY:-} ]]; then
    # No desktop here: give the game a virtual screen and say how to look at it.
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1920x1080x24 3>"$numberFile" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true; rm -f "$numberFile"' EXIT
    for _ in $(seq 100); do
        [[ -s $numberFile ]] && break
        sleep 0.1
    done
    number=$(head -n 1 "$numberFile")
    [[ -n $number ]] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$number
    echo "No DISPLAY was set: the game runs on the virtual screen $DISPLAY (import -display $DISPLAY -window root shot.png)"
fi

echo "Starting Torvix"
if [[ -n ${xvfb:-} ]]; then
    # No window manager on the virtual screen: a Wine desktop draws the window's frame and caption.
    wine explorer /desktop=Torvix,1920x1080 "$exe"
else
    wine "$exe"
fi
