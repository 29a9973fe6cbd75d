#!/usr/bin/env python3
"""Writes the C++ source that embeds the tar tool's files in the program.

Usage: embed_payload.py OUTPUT NAME=PATH [NAME=PATH ...]
The files are written into the work folder in the order given.
"""
import sys


def array_text(symbol, data):
    lines = []
    for start in range(0, len(data), 24):
        chunk = data[start:start + 24]
        lines.append("    " + ",".join("0x%02x" % b for b in chunk) + ",")
    body = "\n".join(lines)
    return "const unsigned char %s[%d] = {\n%s\n};\n" % (symbol, len(data), body)


def main():
    output, pairs = sys.argv[1], sys.argv[2:]
    if not pairs:
        sys.exit("embed_payload.py: no payload files given")
    parts = ['#include "tool_payload.h"\n', "namespace {\n"]
    rows = []
    for index, pair in enumerate(pairs):
        name, path = pair.split("=", 1)
        with open(path, "rb") as f:
            data = f.read()
        symbol = "kFile%d" % index
        parts.append(array_text(symbol, data))
        rows.append('    {"%s", %s, sizeof %s},' % (name, symbol, symbol))
    parts.append("const PayloadFile kFiles[] = {\n%s\n};\n" % "\n".join(rows))
    parts.append("}  // namespace\n")
    parts.append("extern const ToolPayload kToolPayload{kFiles, sizeof kFiles / sizeof kFiles[0]};\n")
    with open(output, "w") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    main()
