#!/usr/bin/env bash
# Exit 0 when this machine executes 32-bit x86 code, 1 when it does not.
# Some kernels refuse every 32-bit binary (no IA-32 emulation, or it is
# turned off), and then 32-bit Wine cannot start at all. The probe is a
# static i386 program whose only instructions are exit(42), written out byte
# by byte: it needs no compiler and no 32-bit library, so the answer is the
# same on a new machine before setup has installed anything as after.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# ELF header: 32-bit, little-endian, executable, i386, entry 0x08048054,
# one program header at offset 52.
elf='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
elf+='\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'
elf+='\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'
# One loadable segment: the whole 96-byte file at 0x08048000, read and execute.
elf+='\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'
elf+='\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'
# mov eax, 1 (exit); mov ebx, 42; int 0x80
elf+='\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80'
printf "$elf" >"$dir/exit42"
chmod +x "$dir/exit42"
"$dir/exit42" 2>/dev/null
[ $? -eq 42 ]
