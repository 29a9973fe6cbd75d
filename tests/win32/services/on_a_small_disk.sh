#!/usr/bin/env bash
# Runs a command (a Windows test under Wine) with a small volume of its own:
# a tmpfs of SIZE mounted at FOLDER (made for the run, unmounted and removed
# after it), which the program reaches through Wine's Z: drive, in the
# Windows spelling of PLOVEX_SMALL_DISK. Mounting needs root.
#   on_a_small_disk.sh FOLDER SIZE COMMAND...
set -u
folder=$1
size=$2
shift 2
mkdir -p "$folder" && mount -t tmpfs -o "size=$size" plovex-small-disk "$folder" || exit 1
PLOVEX_SMALL_DISK="Z:$(printf '%s' "$folder" | tr / '\\')\\" "$@"
status=$?
umount "$folder"
rmdir "$folder"
exit "$status"
