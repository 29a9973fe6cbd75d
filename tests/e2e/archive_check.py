"""Reads a packed archive back with GNU tar and compares it, member by
member and byte by byte, with the files that were dropped."""
import filecmp
import hashlib
import os
import subprocess
import tempfile
from pathlib import Path

from harness import ScenarioFailure, expect

TAR_ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
# Above this the members are hashed straight from tar's output rather than
# extracted: no needless copies of large files.
STREAM_ABOVE_BYTES = 64 * 1024 * 1024


def is_posix_ustar(archive):
    with open(archive, "rb") as f:
        header = f.read(512)
    return len(header) == 512 and header[257:263] == b"ustar\0" and header[263:265] == b"00"


def member_names(archive):
    done = subprocess.run(["tar", "-tf", str(archive)], capture_output=True, env=TAR_ENV, timeout=300)
    expect(done.returncode == 0, f"GNU tar cannot list {archive.name}: {done.stderr.decode('utf-8', 'replace')[-300:]}")
    return done.stdout.decode("utf-8", "surrogateescape").splitlines()


def _sha256_of_file(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _sha256_of_member(archive, name):
    digest = hashlib.sha256()
    proc = subprocess.Popen(["tar", "-xOf", str(archive), "--", name], stdout=subprocess.PIPE, env=TAR_ENV)
    for block in iter(lambda: proc.stdout.read(1 << 20), b""):
        digest.update(block)
    expect(proc.wait(timeout=300) == 0, f"GNU tar cannot extract {name!r}")
    return digest.hexdigest()


def check_archive(archive, expected):
    """`expected`: (member name, source path) in list order. The archive must
    hold exactly these members, in this order, at its top level, each with the
    bytes of its source."""
    archive = Path(archive)
    expect(archive.is_file(), f"no archive at {archive}")
    expect(is_posix_ustar(archive), f"{archive.name} is not a POSIX ustar/pax archive")
    names = member_names(archive)
    want = [name for name, _ in expected]
    if names != want:
        missing = [n for n in want if n not in names]
        extra = [n for n in names if n not in want]
        raise ScenarioFailure(f"members differ: {len(names)} listed, {len(want)} expected; "
                              f"missing {missing[:5]}, unexpected {extra[:5]}"
                              + ("" if missing or extra else "; order differs"))
    total = sum(Path(src).stat().st_size for _, src in expected)
    if total > STREAM_ABOVE_BYTES:
        for name, src in expected:
            expect(_sha256_of_member(archive, name) == _sha256_of_file(src), f"member {name!r} differs from its source")
        return
    with tempfile.TemporaryDirectory(prefix="plovex-e2e-x-") as out:
        done = subprocess.run(["tar", "-xf", str(archive), "-C", out], capture_output=True, env=TAR_ENV, timeout=300)
        expect(done.returncode == 0, f"GNU tar cannot extract {archive.name}: "
                                     f"{done.stderr.decode('utf-8', 'replace')[-300:]}")
        for name, src in expected:
            extracted = Path(out) / name
            expect(extracted.is_file(), f"member {name!r} did not extract as a file")
            expect(filecmp.cmp(extracted, src, shallow=False), f"member {name!r} differs from its source")
