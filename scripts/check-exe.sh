#!/usr/bin/env bash
# The shipped program: a 32-bit Windows GUI executable that imports system
# DLLs only.
set -uo pipefail
exe=$1
system_dlls='^(kernel32|user32|gdi32|shell32|comdlg32|comctl32|shlwapi|advapi32|ole32|msvcrt|ucrtbase|api-ms-win-.*)\.dll$'
info=$(file -b "$exe")
grep -q '^PE32 executable (GUI) Intel 80386' <<<"$info" || { echo "not a PE32 GUI program: $info"; exit 1; }
bad=0
while read -r dll; do
  if ! grep -Eqi "$system_dlls" <<<"$dll"; then echo "imports a non-system DLL: $dll"; bad=1; fi
done < <(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
[ "$bad" -eq 0 ] && echo "$exe: $info; system DLLs only"
exit "$bad"
