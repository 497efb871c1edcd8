#!/usr/bin/python3
"""What the front panel costs: an idle camera with the page open in headless Chromium,
measured by pidstat (sysstat) over 30 s, against the same camera without the panel; then
the time from a key press to the changed frame on the page, as the page measures it.

    panel_cost.py CAMERA_MAIN     (the release build's: build/release/main/camera_main)
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import panel_test  # noqa: E402
from panel_test import Browser, Camera, Page

SECONDS = 30


def cpu_percent(pid):
    """camera_main's share of one core over SECONDS, as pidstat reports it."""
    out = subprocess.run(["pidstat", "-h", "-u", "-p", str(pid), str(SECONDS), "1"], capture_output=True, text=True).stdout
    rows = [line.split() for line in out.splitlines() if line.strip() and not line.startswith("#") and re.match(r"\s*\d", line)]
    # Time UID PID %usr %system %guest %wait %CPU CPU Command
    return float(rows[-1][7]) if rows else float("nan")


def main():
    if len(sys.argv) != 2 or panel_test.MISSING or not shutil.which("pidstat"):
        print(__doc__ + "\nmissing: " + ", ".join(panel_test.MISSING + ([] if shutil.which("pidstat") else ["pidstat"])),
              file=sys.stderr)
        return 2
    panel_test.CAMERA_MAIN = os.path.abspath(sys.argv[1])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # the folder goes however the run ends
    panel_test.WORK = tempfile.mkdtemp(prefix="panel-cost-")
    try:
        # The same camera without a panel: its own idle cost.
        bare = Camera("bare", panel=False)
        bare.wait_mark("-> App Start Comp.", 60)
        time.sleep(1)
        without = cpu_percent(bare.process.pid)
        bare.stop()

        camera = Camera("camera")
        camera.wait_mark("-> App Start Comp.", 60)
        browser = Browser()
        try:
            page = Page(browser, camera)
            page.settle()
            frames = page.frames()
            with_page = cpu_percent(camera.process.pid)
            idle_frames = page.frames() - frames
            # Key presses that change the picture: the menu's cursor, back and forth.
            page.keyboard("m")
            page.idle()
            page.settle()
            page.js("window.panel.latencies.length = 0")
            for key in ["right", "left"] * 10:
                page.press_key("[data-key=%s]" % key, 0.05)
                page.idle()
                page.settle(0.3)
            latencies = page.js("return window.panel.latencies")
        finally:
            browser.close()
            camera.stop()
        print("idle camera, recording screen, %d s of pidstat:" % SECONDS)
        print("  without the panel:            %.2f %% of a core" % without)
        print("  with the page open:           %.2f %% of a core (%d frames sent meanwhile)" % (with_page, idle_frames))
        print("key press to changed frame on the page: median %.0f ms, max %.0f ms, over %d presses" %
              (statistics.median(latencies), max(latencies), len(latencies)))
        return 0
    finally:
        shutil.rmtree(panel_test.WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
