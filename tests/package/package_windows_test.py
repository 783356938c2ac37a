#!/usr/bin/env python3
"""Packs the Windows edition with scripts/package-windows (the .exe already built in
build-win/), unpacks the zip into a fresh folder and checks what a listener gets: one
folder holding the program, the read-me in both languages and the three licences,
and nothing else."""
import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import zipfile

root = pathlib.Path(__file__).resolve().parents[2]
result = subprocess.run([str(root / "scripts/package-windows")], cwd=root, capture_output=True,
                        text=True, timeout=600, env={**os.environ, "VELMORANDIS_PACKAGE_NO_BUILD": "1"})
if result.returncode != 0:
    sys.exit("package-windows failed:\n" + result.stderr)
zip_path = root / result.stdout.strip().splitlines()[-1]
name = zip_path.stem
assert name.startswith("velmorandis-") and name.endswith("-windows-x86_64"), name

failures = []
with tempfile.TemporaryDirectory() as unpacked, zipfile.ZipFile(zip_path) as archive:
    expected = {f"{name}/velmorandis.exe", f"{name}/README.txt", f"{name}/licenses/curl.txt",
                f"{name}/licenses/pcre2.txt", f"{name}/licenses/mingw-w64.txt"}
    if set(archive.namelist()) != expected:
        failures.append(f"members {sorted(archive.namelist())}, expected {sorted(expected)}")
    archive.extractall(unpacked)
    folder = pathlib.Path(unpacked) / name
    exe = (folder / "velmorandis.exe").read_bytes()
    # A 64-bit window program: "MZ", the PE header, machine x86-64, subsystem GUI (2).
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    machine = struct.unpack_from("<H", exe, pe + 4)[0]
    subsystem = struct.unpack_from("<H", exe, pe + 24 + 68)[0]
    if exe[:2] != b"MZ" or exe[pe:pe + 4] != b"PE\0\0" or machine != 0x8664 or subsystem != 2:
        failures.append(f"velmorandis.exe: machine {machine:#x}, subsystem {subsystem}")
    # No DLL of ours beside it: the program links its runtime, curl and PCRE2 statically.
    for dll in (b"libstdc++", b"libgcc_s", b"libwinpthread", b"libcurl", b"libpcre2"):
        if dll + b"-" in exe or dll + b".dll" in exe:
            failures.append(f"velmorandis.exe needs {dll.decode()}")
    readme = (folder / "README.txt").read_bytes()
    text = readme.decode("utf-8-sig")
    for words in ("解压", "Unzip", "%APPDATA%", "config.ini"):
        if words not in text:
            failures.append(f"README.txt lacks {words!r}")
    if b"\n" in readme.replace(b"\r\n", b""):
        failures.append("README.txt has bare line ends")
    for licence, words in (("curl.txt", "Daniel Stenberg"), ("pcre2.txt", "PCRE2"), ("mingw-w64.txt", "mingw-w64")):
        if words not in (folder / "licenses" / licence).read_text(errors="replace"):
            failures.append(f"licenses/{licence} lacks {words!r}")

if failures:
    sys.exit("\n".join(failures))
print(f"{zip_path.name}: {zip_path.stat().st_size // 1024} KiB, members as expected")
