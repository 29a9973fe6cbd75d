#!/usr/bin/env bash
# Exit 0 when this machine executes 32-bit x86 code, 1 when it does not.
# Some kernels refuse every 32-bit binary (no IA-32 emulation, or it is
# turned off), and then 32-bit Wine cannot start at all. The test builds a
# static i386 program whose only instructions are exit(42) (no C library, so
# no 32-bit libraries are needed) and runs it.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '.globl _start\n_start:\n  movl $1, %%eax\n  movl $42, %%ebx\n  int $0x80\n' >"$dir/exit42.S"
gcc -m32 -nostdlib -static -o "$dir/exit42" "$dir/exit42.S" || { echo "runs-32bit-code: cannot build the probe" >&2; exit 1; }
"$dir/exit42" 2>/dev/null
[ $? -eq 42 ]
