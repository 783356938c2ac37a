#!/usr/bin/env python3
"""velmorandis.exe under Wine, driven as a listener would (windows_input.exe: real
clicks, typing and keys through SendInput) against the demo catalogue, a Linux program
on a free loopback port: it searches, opens a book, loads its chapter list, plays the
first chapter and moves to the next with PgDown. What it did is read where it shows
outside: the settings file beside the program (portable mode) and the catalogue's
request log (the chapter streams asked for). Sound goes to the fake output: the Wine
prefix of the test run has no audio device.

program_windows_test.py <velmorandis.exe> <windows_input.exe> [wine]
The demo catalogue is $VELMORANDIS_DEMO_SITE; DISPLAY and WINEPREFIX come from the run
(scripts/test-windows)."""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

program, driver = sys.argv[1], sys.argv[2]
wine = sys.argv[3] if len(sys.argv) > 3 else "/usr/lib/wine/wine64"
demo_site = os.environ.get("VELMORANDIS_DEMO_SITE", "")
if not os.access(demo_site, os.X_OK):
    sys.exit("VELMORANDIS_DEMO_SITE does not name the demo catalogue program")

# Every wait below has a deadline; the program and the catalogue end with the test.
STEP_SECONDS = 20


def wait_for(what, condition, seconds=STEP_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.2)
    raise AssertionError(f"not within {seconds} s: {what}")


def drive(*steps):
    subprocess.run([wine, driver, *steps], check=True, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


with tempfile.TemporaryDirectory() as run:
    folder = pathlib.Path(run)
    exe = folder / "velmorandis.exe"
    shutil.copy(program, exe)
    log_path = folder / "demo-site.log"
    site_log = open(log_path, "w")
    site = subprocess.Popen([demo_site, "--port", "0"], stderr=site_log)
    player = None
    try:
        wait_for("the catalogue serving", lambda: "serving" in log_path.read_text())
        port = re.search(r"127\.0\.0\.1:(\d+)", log_path.read_text()).group(1)
        settings = folder / "config.ini"
        settings.write_bytes(f"[config]\r\nsite=127.0.0.1:{port}\r\n".encode())

        def setting(key):
            # Code page 936 on disk; the keys read here are ASCII.
            text = settings.read_bytes().decode("gbk", errors="replace")
            found = re.search(rf"^{key}=(.*?)\r?$", text, re.M)
            return found.group(1) if found else None

        def streams():
            return re.findall(r"GET (/\S*\.mp3)", log_path.read_text())

        player = subprocess.Popen([wine, str(exe)], cwd=run, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        # The player window (no caption), made active, then its search button (the
        # client area is 420 x 160); a keyword, Enter, the first book opened.
        drive("wait:*layered", "sleep:2000", "click:@405,150", "sleep:500", "click:@371,119",
              "sleep:1500", "click:#1001,20,8", "text:三体", "key:13")
        wait_for("results", lambda: "/search" in log_path.read_text())
        drive("sleep:1500", "dclick:#1005,60,26")
        # The chapter list, loaded page by page until an empty one.
        wait_for("the chapter list", lambda: re.search(r"/ajax/playlist/\S*/next\S* -> 200, 27 ",
                                                      log_path.read_text()))
        # The first chapter played from the chapter list (its rows begin below the header).
        drive("sleep:1000", "dclick:#1006,60,26")
        wait_for("the first chapter playing", lambda: setting("episodeid") == "0" and streams())
        first = streams()[-1]
        # PgDown on the player (the layered window; the search window is open too): the
        # next chapter.
        drive("wait:*layered", "click:@405,150", "sleep:300", "key:34")
        wait_for("the second chapter playing",
                 lambda: setting("episodeid") == "1" and streams()[-1] != first)
        print(f"played {first}, then {streams()[-1]}; albumid {setting('albumid')}")
    finally:
        for process in (player, site):
            if process and process.poll() is None:
                process.kill()
                process.wait(timeout=20)
        site_log.close()
