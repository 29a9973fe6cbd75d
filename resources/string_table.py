"""Writes the STRINGTABLE of plovex.rc as C++ initialisers, one
`{IDS_..., "..."},` a line, for code that cannot load the compiled table:
the native tests, and the Win32 test that checks what the table loads back
as. Each literal is copied as it stands; the table uses no escape on which
the resource compiler and C++ differ."""
import os
import re
import sys


def main(rc_path, out_path):
    text = open(rc_path, encoding="utf-8").read()
    table = re.search(r"^STRINGTABLE\s*\nBEGIN\n(.*?)^END", text, re.M | re.S)
    if not table:
        sys.exit(f"{rc_path}: no STRINGTABLE")
    entries = []
    for line in table.group(1).splitlines():
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        match = re.fullmatch(r'(IDS_\w+),?\s+("(?:[^"\\]|\\[rn\\])*")', line)
        if not match:
            sys.exit(f"{rc_path}: cannot read string table line: {line}")
        entries.append(f"{{{match.group(1)}, {match.group(2)}}},\n")
    # Every identifier resource_ids.h names has its text: a missing one
    # would load as "" and show nothing.
    ids_path = os.path.join(os.path.dirname(rc_path), "resource_ids.h")
    named = re.findall(r"^#define (IDS_\w+)", open(ids_path, encoding="utf-8").read(), re.M)
    missing = sorted(set(named) - {entry.split(",")[0][1:] for entry in entries})
    if missing:
        sys.exit(f"{rc_path}: no text for {', '.join(missing)}")
    with open(out_path, "w", encoding="utf-8") as out:
        out.writelines(entries)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
