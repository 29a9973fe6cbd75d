#!/usr/bin/env bash
# The shipped program: a 32-bit Windows GUI executable that imports system
# DLLs only, and nothing newer than Windows 7. Every function that it or the
# tar tool embedded in it imports must be listed in
# scripts/windows7-imports.txt.
#
# Both import only KnownDLLs of Windows 7 (the list in HKLM\SYSTEM\
# CurrentControlSet\Control\Session Manager\KnownDLLs there), which the
# loader always takes from the system folder, and ntdll.dll, which the
# system maps into every process before the program's imports. Any other
# DLL named in an import table is looked for in the program's own folder
# first ("Dynamic-link library search order"): a file of that name dropped
# into Downloads beside the program would run inside it. The program loads
# the others it needs (COMCTL32, COMDLG32) from the system folder itself.
#
#   scripts/check-exe.sh build/win32/plovex.exe path/to/i686/quib_tar.exe
set -uo pipefail
exe=$1
tool=$2
table=$(dirname "$0")/windows7-imports.txt
known_dlls='^(kernel32|user32|gdi32|shell32|comdlg32|shlwapi|advapi32|ole32|oleaut32|msvcrt|ntdll)\.dll$'

# "dll function" for every import by name, the DLL in lower case.
imports() {
  i686-w64-mingw32-objdump -p "$1" |
    awk '/DLL Name:/ {dll = tolower($3); next} /^$/ {dll = ""}
         dll && $1 ~ /^[0-9a-f]+$/ && NF == 3 {print dll, $3}'
}

bad=0
info=$(file -b "$exe")
grep -q '^PE32 executable (GUI) Intel 80386' <<<"$info" || { echo "not a PE32 GUI program: $info"; bad=1; }
# Delay-loaded DLLs are named the same way and searched for the same way.
for file in "$exe" "$tool"; do
  while read -r dll; do
    if ! grep -Eqi "$known_dlls" <<<"$dll"; then echo "$file imports $dll, which is no KnownDLL of Windows 7"; bad=1; fi
  done < <(i686-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

allowed=$(sed 's/\s*#.*//' "$table" | grep -v '^$')
for file in "$exe" "$tool"; do
  count=0
  while read -r entry; do
    count=$((count + 1))
    grep -qxF "$entry" <<<"$allowed" || { echo "$file imports $entry, which is not in $table"; bad=1; }
  done < <(imports "$file")
  [ "$count" -gt 0 ] || { echo "$file: no imports found"; bad=1; }
done
[ "$bad" -eq 0 ] && echo "$exe: $info; KnownDLLs only; every import of it and of its tar tool exists on Windows 7"
exit "$bad"
