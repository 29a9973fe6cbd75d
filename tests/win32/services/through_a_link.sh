#!/usr/bin/env bash
# Runs a command (a Windows test under Wine) with a temporary folder in
# C:\NAME whose tar_tools is a symbolic link to another folder that holds a
# file named bounds; the test finds the temporary folder in
# PLOVEX_LINKED_TEMP. Afterwards the file must be as it was and alone
# there. The folder is made for the run and removed after it. On drive C:,
# as Wine shows such a link as a reparse point there (not through Z:).
#   through_a_link.sh NAME COMMAND...
set -u
folder="$WINEPREFIX/drive_c/$1"
name=$1
shift
rm -rf "$folder"
mkdir -p "$folder/temp" "$folder/theirs" || exit 1
printf 'theirs' > "$folder/theirs/bounds"
ln -s "$folder/theirs" "$folder/temp/tar_tools" || exit 1
PLOVEX_LINKED_TEMP="C:\\$name\\temp\\" "$@"
status=$?
if [ "$(cat "$folder/theirs/bounds")" != theirs ] || [ "$(ls -A "$folder/theirs")" != bounds ]; then
  echo "through_a_link.sh: the folder behind the link changed: $(ls -A "$folder/theirs")" >&2
  status=1
fi
rm -f "$folder/temp/tar_tools"
rm -rf "$folder"
exit "$status"
