#!/usr/bin/env bash
# Makes the Wine prefix the program and its tests run in: 32-bit or 64-bit,
# as scripts/env.sh chose for the build under test.
set -euo pipefail
source "$(dirname "$0")/env.sh"
# The stamp names this recipe: a prefix made by an older one is made again
# (wineboot updates it in place, the settings below are set again).
stamp=$WINEPREFIX/.plovex-prefix
recipe=$(sha256sum < "${BASH_SOURCE[0]}" | cut -d' ' -f1)
[ "$(cat "$stamp" 2>/dev/null)" = "$recipe" ] && exit 0

mkdir -p "$WINEPREFIX"
wine wineboot -i >/dev/null 2>&1
reg() { wine reg add "$@" /f >/dev/null 2>&1; }
# Our users run Windows 10 and 11; Wine 8's "win10" is 10.0.18362, version
# 1903, from which Windows honours the tool's UTF-8 manifest. A 32-bit prefix
# says Windows 7 otherwise: the name checks and some end-to-end scenarios
# run in a copy that says so.
reg 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10
# A crash must fail a test, not wait for a click on a dialog.
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
# Without a window manager, managed windows make Wine wait ~2 s at each close.
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
# The program's manifest names no Common Controls 6 dependency, so Windows
# draws its controls in the classic look; Wine would theme them (a themed
# progress bar ignores its bar colour).
reg 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /t REG_SZ /d 0
# Chinese text is drawn with SimSun, which Wine lacks; use the pinned CJK font.
for face in SimSun NSimSun; do
  reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'WenQuanYi Micro Hei'
done
# Caption buttons are drawn with Marlett; Wine does not find its own copy
# from this prefix, so the buttons would show as letters.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || { echo "make-prefix: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
echo "$recipe" >"$stamp"
