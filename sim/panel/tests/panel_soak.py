#!/usr/bin/python3
"""An idle camera with the front panel's page open, for a long while: camera_main's resident
memory and the bytes of its binary logs, once a minute, in headless Chromium.

    panel_soak.py CAMERA_MAIN [MINUTES]     (the release build's: build/release/main/camera_main;
                                             MINUTES 60 by default)

The camera stays on (auto power off switched off in the backup store before the start) at
the recording screen, with the page's live picture and state poll running and no key
pressed. Each minute prints one line: minutes, RSS and its anonymous part in MB, the logs'
bytes (dev/blog_*), the frames the page drew. The end prints the rise from the first minute
to the last and the largest log's size.
"""
import glob
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import panel_test  # noqa: E402
from panel_test import Browser, Camera, Page


def rss_mb(pid):
    """Resident memory and its anonymous part (the heap and stacks: the simulated RAM is a
    file mapping, whose resident pages the host may take back), in MB."""
    values = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            name, _, rest = line.partition(":")
            if name in ("VmRSS", "RssAnon"):
                values[name] = int(rest.split()[0]) / 1024.0
    return values.get("VmRSS", float("nan")), values.get("RssAnon", float("nan"))


def log_bytes(root):
    sizes = {os.path.basename(p): os.path.getsize(p) for p in glob.glob(os.path.join(root, "dev", "blog_*"))}
    return sum(sizes.values()), sizes


def main():
    if len(sys.argv) not in (2, 3) or panel_test.MISSING:
        print(__doc__ + "\nmissing: " + ", ".join(panel_test.MISSING), file=sys.stderr)
        return 2
    minutes = int(sys.argv[2]) if len(sys.argv) == 3 else 60
    panel_test.CAMERA_MAIN = os.path.abspath(sys.argv[1])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # the folder goes however the run ends
    panel_test.WORK = tempfile.mkdtemp(prefix="panel-soak-")
    try:
        camera = Camera("camera", backup=["00115000 00"])
        camera.wait_mark("-> App Start Comp.", 60)
        browser = Browser()
        rows = []
        try:
            page = Page(browser, camera)
            started = time.monotonic()
            for minute in range(minutes + 1):
                while time.monotonic() < started + 60 * minute:
                    time.sleep(1)
                total, sizes = log_bytes(camera.root)
                rss, anon = rss_mb(camera.process.pid)
                rows.append((minute, rss, total, page.frames(), sizes, anon))
                print("%3d min  RSS %7.1f MB (anonymous %7.1f MB)  logs %10d bytes  frames %6d" %
                      (minute, rss, anon, total, rows[-1][3]), flush=True)
                if not camera.running():
                    print("camera_main ended: " + camera.err()[-2000:], file=sys.stderr)
                    return 1
            keys = camera.state()["keys"]
        finally:
            browser.close()
            camera.stop()
        first, last = rows[1] if len(rows) > 1 else rows[0], rows[-1]
        peak = max(r[1] for r in rows[1:]) if len(rows) > 1 else last[1]
        largest = max(last[4].items(), key=lambda item: item[1]) if last[4] else ("none", 0)
        print("after %d minutes idle with the page open: RSS %.1f MB (%.1f MB at minute 1, %+.1f MB, peak %.1f MB), "
              "anonymous %.1f MB (%.1f MB at minute 1, %+.1f MB); logs %d bytes, the largest %s at %d bytes; keys held %s" %
              (last[0], last[1], first[1], last[1] - first[1], peak, last[5], first[5], last[5] - first[5], last[2],
               largest[0], largest[1], keys))
        return 0
    finally:
        shutil.rmtree(panel_test.WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
