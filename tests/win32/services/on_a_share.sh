#!/usr/bin/env bash
# Runs a command (a Windows test under Wine) with \\localhost\plovex_share
# reaching FOLDER, which is made for the run and removed after it: Wine
# reaches \\server\share through the prefix's dosdevices/unc/server/share.
#   on_a_share.sh FOLDER COMMAND...
set -u
folder=$1
shift
link="$WINEPREFIX/dosdevices/unc/localhost/plovex_share"
mkdir -p "$(dirname "$link")" "$folder/tar_tools" && ln -sfn "$folder" "$link" || exit 1
"$@"
status=$?
rm -f "$link"
rm -rf "$folder"
exit "$status"
