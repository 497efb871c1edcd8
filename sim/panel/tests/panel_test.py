#!/usr/bin/python3
"""The front panel in a real browser: headless Chromium, driven through Selenium, on a
camera_main started with a fresh card, on real time (the panel is a person's).

    panel_test.py CAMERA_MAIN

Chromium and its driver are found on PATH, or named by CAMERA_CHROMIUM and
CAMERA_CHROMEDRIVER. Without them (or without Selenium, Pillow, mtools, mkfs.fat, exiftool,
djpeg) the script says which is missing and ends with status 77, which CTest counts as
skipped. PANEL_SCREENSHOTS=DIR keeps the page's screenshots there.
"""
import base64
import http.server
import io
import json
import math
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

SKIPPED = 77
MISSING = []
try:
    from PIL import Image, ImageChops, ImageStat
except ImportError:
    MISSING.append("Pillow (python3-pil)")
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    MISSING.append("Selenium (python3-selenium)")

CHROMIUM = os.environ.get("CAMERA_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
CHROMEDRIVER = os.environ.get("CAMERA_CHROMEDRIVER") or shutil.which("chromedriver")
if not CHROMIUM:
    MISSING.append("chromium (Debian chromium, or CAMERA_CHROMIUM)")
if not CHROMEDRIVER:
    MISSING.append("chromedriver (Debian chromium-driver, or CAMERA_CHROMEDRIVER)")
for tool in ("mkfs.fat", "mdir", "mcopy", "mtype", "exiftool", "djpeg", "curl", "ffmpeg"):
    if not shutil.which(tool):
        MISSING.append(tool)

CAMERA_MAIN = None
WORK = None  # this run's folder under $TMPDIR, removed at the end however the run ends
PPM_SIZE = (640, 480)


def psnr(a, b, box=None):
    """The peak signal-to-noise ratio of two RGB pictures (in the box only), in dB."""
    if box:
        a, b = a.crop(box), b.crop(box)
    rms = ImageStat.Stat(ImageChops.difference(a.convert("RGB"), b.convert("RGB"))).rms
    mse = sum(r * r for r in rms) / 3
    return 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)


def mean_level(picture):
    return sum(ImageStat.Stat(picture.convert("RGB")).mean) / 3


class Camera:
    """One camera_main on its own root, with the panel on a free port."""

    def __init__(self, name, panel=True, backup=()):
        self.folder = os.path.join(WORK, name)
        self.root = os.path.join(self.folder, "root")
        os.makedirs(os.path.join(self.root, "media"))
        if backup:  # backup-store lines ("ITEM VALUE") the camera starts with
            os.makedirs(os.path.join(self.root, "nv"))
            with open(os.path.join(self.root, "nv", "bkup.txt"), "w") as f:
                f.write("".join(line + "\n" for line in backup))
        self.card = os.path.join(self.root, "media", "card.img")
        subprocess.run(["truncate", "-s", "1G", self.card], check=True)
        subprocess.run(["mkfs.fat", "-F", "32", self.card], check=True, stdout=subprocess.DEVNULL)
        # The root as it was at the start, for the session's replay (the card's image stays
        # sparse: a gigabyte of holes).
        subprocess.run(["cp", "-a", "--sparse=always", self.root, os.path.join(self.folder, "start-root")], check=True)
        self.scenario = os.path.join(self.folder, "start.txt")
        with open(self.scenario, "w") as f:
            f.write("insert card vx card.img\n")
        self.stderr = open(os.path.join(self.folder, "stderr.txt"), "w")
        self.stdout_path = os.path.join(self.folder, "stdout.txt")
        self.stdout = open(self.stdout_path, "w")
        env = dict(os.environ, CAMERA_ROOT=self.root, CAMERA_TIME="real", CAMERA_PANEL="0" if panel else "off",
                   CAMERA_SCENARIO=self.scenario)
        self.process = subprocess.Popen([CAMERA_MAIN], env=env, stdout=self.stdout, stderr=self.stderr)
        if not panel:
            return
        url_file = os.path.join(self.root, "sim", "panel.url")
        for _ in range(600):
            if os.path.exists(url_file) and os.path.getsize(url_file) > 0:
                break
            if self.process.poll() is not None:
                raise RuntimeError("camera_main ended with %d: %s" % (self.process.returncode, self.err()))
            time.sleep(0.05)
        with open(url_file) as f:
            self.address = f.read().strip()
        self.base, self.key = self.address.split("/?key=")
        self.url_mode = os.stat(url_file).st_mode & 0o777

    def err(self):
        with open(os.path.join(self.folder, "stderr.txt")) as f:
            return f.read()

    def marks(self):
        try:
            with open(os.path.join(self.root, "proc", "sched_clock")) as f:
                return f.read()
        except OSError:
            return ""

    def wait_mark(self, text, seconds, after=0):
        """Waits until a mark holding `text` follows the marks' first `after` bytes."""
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if text in self.marks()[after:]:
                return True
            time.sleep(0.05)
        return False

    def request(self, path, body=None, key=True, headers=None):
        request = urllib.request.Request(self.base + path, data=body.encode() if isinstance(body, str) else body)
        if key:
            request.add_header("X-Panel-Key", self.key)
        for name, value in (headers or {}).items():
            request.add_header(name, value)
        try:
            with urllib.request.urlopen(request, timeout=90) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def action(self, line, **kwargs):
        status, body = self.request("/action", line, **kwargs)
        return status, body.decode().strip()

    def state(self):
        status, body = self.request("/state?console=999999999")
        assert status == 200, status
        return json.loads(body)

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.stderr.close()
        self.stdout.close()

    def stills(self, image=None):
        """The card's files (path, size), read with mtools."""
        image = image or self.card
        listing = subprocess.run(["mdir", "-/", "-b", "-i", image, "::"], capture_output=True, text=True)
        files = []
        for path in listing.stdout.split():
            if path.endswith("/"):
                continue
            size = len(subprocess.run(["mtype", "-i", image, path], capture_output=True).stdout)
            files.append((path, size))
        return sorted(files)

    def wait_still(self, name, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if any(f.endswith("/" + name) for f, _ in self.stills()):
                return True
            time.sleep(0.2)
        return False

    def copy_still(self, name):
        target = os.path.join(self.folder, name)
        subprocess.run(["mcopy", "-o", "-i", self.card, "::DCIM/100VXDCF/" + name, target], check=True)
        return target


class Browser:
    """Headless Chromium with a fresh profile, removed afterwards."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="chromium-", dir=WORK)
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=1400,1100",
                     "--autoplay-policy=no-user-gesture-required",
                     "--user-data-dir=" + self.profile):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        # Chromium's own temporary files go into this run's folder too.
        service = Service(executable_path=CHROMEDRIVER, env=dict(os.environ, TMPDIR=WORK))
        self.driver = webdriver.Chrome(service=service, options=options)
        # A script that waits (a card file copied off and a full-size picture decoded on a busy
        # machine) may take longer than the driver's 30 s.
        self.driver.set_script_timeout(120)

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """The panel's page in a browser window."""

    def __init__(self, browser, camera):
        self.driver = browser.driver
        self.camera = camera
        self.driver.get(camera.address)
        self.handle = self.driver.current_window_handle
        self.wait(lambda: self.js("return window.panel && window.panel.frames") >= 1, 30, "the first frame")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, seconds, what):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if condition():
                return
            time.sleep(0.05)
        raise AssertionError("the page did not show " + what + " within %d s" % seconds)

    def frames(self):
        return self.js("return window.panel.frames")

    def picture(self):
        data = self.js("return document.getElementById('screen').toDataURL('image/png')")
        return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")

    # The page's own waits, a look every 50 ms: one call of the driver for the whole wait
    # instead of one a look (each goes through the driver, the browser and the page).
    SETTLE = """
        const [seconds, limit, done] = arguments;
        const start = performance.now(), until = start + limit * 1000;
        let last = window.panel.frames, since = start;
        const look = () => {
          const now = performance.now();
          if (window.panel.frames !== last) { last = window.panel.frames; since = now; }
          else if (now - since >= seconds * 1000) return done(true);
          if (now >= until) return done(false);
          setTimeout(look, 50);
        };
        setTimeout(look, 50);"""
    IDLE = """
        const [limit, done] = arguments;
        chain.then(() => done(true));
        setTimeout(() => done(false), limit * 1000);"""

    def settle(self, seconds=0.6, limit=15):
        """Waits until no new frame has come for `seconds` (the picture stands still)."""
        if not self.driver.execute_async_script(self.SETTLE, seconds, limit):
            raise AssertionError("the picture kept changing for %d s" % limit)

    def results_since(self, count):
        return self.js("return window.panel.results.slice(arguments[0])", count)

    def idle(self):
        """Waits until every action the page sent has its answer."""
        if not self.driver.execute_async_script(self.IDLE, 60):
            raise AssertionError("the page did not show the answers to its actions within 60 s")

    def hold(self, element_id, seconds):
        element = self.driver.find_element(By.ID, element_id)
        ActionChains(self.driver).click_and_hold(element).pause(seconds).release().perform()

    def press_key(self, css, seconds=0.2):
        element = self.driver.find_element(By.CSS_SELECTOR, css)
        ActionChains(self.driver).click_and_hold(element).pause(seconds).release().perform()

    def keyboard(self, key, seconds=0.2):
        ActionChains(self.driver).key_down(key).pause(seconds).key_up(key).perform()

    def screenshot(self, name):
        folder = os.environ.get("PANEL_SCREENSHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.driver.save_screenshot(os.path.join(folder, name))


def djpeg_picture(path):
    ppm = path + ".ppm"
    subprocess.run("djpeg -ppm '%s' >'%s'" % (path, ppm), shell=True, check=True)
    return Image.open(ppm).convert("RGB")


def shown_as_panel(picture):
    """The picture as playback fits it to the 640 x 480 panel: its whole width, centred."""
    width, height = picture.size
    shown_height = round(640 * height / width)
    top = (480 - shown_height) // 2
    fitted = Image.new("RGB", PPM_SIZE)
    fitted.paste(picture.resize((640, shown_height), Image.BOX), (0, top))
    return fitted, top, shown_height


# The middle of the picture: clear of playback's information rows above and below it.
MIDDLE = (120, 150, 520, 330)


def sensor_part(picture):
    """The picture's largest centred 3:2 part, its sides even: what the camera's sensor sees."""
    width, height = picture.size
    if width * 2 > height * 3:
        w, h = (height * 3 // 2) & ~1, height
    else:
        w, h = width, (width * 2 // 3) & ~1
    left, top = ((width - w) // 2) & ~1, ((height - h) // 2) & ~1
    return picture.crop((left, top, left + w, top + h))


def live_view_of(picture):
    """The scene as the live view shows it: its 3:2 frame 640 wide, black above and below."""
    part = sensor_part(picture)
    fitted = Image.new("RGB", PPM_SIZE)
    fitted.paste(part.resize((640, 426), Image.BICUBIC), (0, 26))
    return fitted


def close_share(a, b, box, tolerance=40):
    """The share of the box's pixels whose every channel is within `tolerance` of the other's."""
    difference = ImageChops.difference(a.convert("RGB").crop(box), b.convert("RGB").crop(box))
    close = [max(p) <= tolerance for p in difference.getdata()]
    return sum(close) / len(close)


class FrontPanel(unittest.TestCase):
    """One camera, one browser: the cases run in order on what the earlier ones did."""

    @classmethod
    def setUpClass(cls):
        cls.camera = Camera("camera")
        cls.browser = Browser()
        cls.marks_at_start = 0

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.camera.stop()

    # Each case's time on stderr: the cases run on real time, and CI's time is everyone's.
    def setUp(self):
        self.started = time.monotonic()

    def tearDown(self):
        print(" [%.1f s]" % (time.monotonic() - self.started), end=" ", file=sys.stderr)

    def test_01_shoot_play_browse_menu_and_replay(self):
        camera = self.camera
        self.assertEqual(camera.url_mode, 0o600)
        self.assertIn("camera_main: front panel at " + camera.address, camera.err())
        self.assertTrue(camera.wait_mark("-> App Start Comp.", 60), camera.marks()[-2000:])
        page = Page(self.browser, camera)
        page.settle()

        # The recording screen, as the camera's own snapshot shows it.
        self.assertEqual(camera.action("snapshot rec.png"), (200, "ok"))
        reference = Image.open(os.path.join(camera.root, "rec.png"))
        self.assertGreaterEqual(psnr(page.picture(), reference), 30.0)
        page.screenshot("panel-recording.png")

        # The shutter held down to the full press, then let go: a still on the card.
        first = self.shoot(page, "DSC00001.JPG")
        exif = subprocess.run(["exiftool", "-validate", "-warning", "-a", first], capture_output=True, text=True)
        self.assertEqual(exif.returncode, 0, exif.stdout + exif.stderr)
        self.assertRegex(exif.stdout, r"Validate\s+: OK", exif.stdout)

        # PLAY shows it, as djpeg decodes it.
        page.settle()
        shown = self.shown_after(page, lambda: page.press_key("[data-key=play]"))
        expected, _, _ = shown_as_panel(djpeg_picture(first))
        self.assertGreaterEqual(psnr(shown, expected, MIDDLE), 30.0)
        page.screenshot("panel-play.png")

        # A second shot (the half press leaves playback for the recording screen), then the
        # right arrow of the keyboard moves from the newest picture to the other one.
        page.hold("half", 0.5)
        page.idle()
        page.settle()
        second = self.shoot(page, "DSC00002.JPG")
        before = self.shown_after(page, lambda: page.keyboard("p"))
        second_shown, _, _ = shown_as_panel(djpeg_picture(second))
        self.assertGreaterEqual(psnr(before, second_shown, MIDDLE), 30.0, "playback starts at the newest picture")
        page.keyboard(Keys.ARROW_RIGHT)
        page.idle()
        time.sleep(0.5)
        page.settle()
        after = page.picture()
        self.assertGreaterEqual(psnr(after, expected, MIDDLE), 30.0, "the right arrow shows the other picture")
        self.assertLess(psnr(after, before, MIDDLE), 25.0)

        # MENU changes the picture.
        page.keyboard("m")
        page.idle()
        page.settle()
        menu = page.picture()
        self.assertLess(psnr(menu, after), 25.0)
        page.screenshot("panel-menu.png")
        page.keyboard("m")
        page.idle()
        page.settle()

        # Key to picture, as the page measured it.
        latencies = page.js("return window.panel.latencies")
        self.assertTrue(latencies)
        FrontPanel.latencies = latencies
        print("\nkey press to changed frame on the page: median %.0f ms over %d presses (max %.0f ms)" %
              (statistics.median(latencies), len(latencies), max(latencies)), file=sys.stderr)

        # A second page at once sees the same picture; closed mid-stream, the camera runs on.
        self.second_page_sees_the_same(page)

        # The session, replayed on a copy of the start's root, writes the same files.
        status, session = camera.request("/session?download=1")
        self.assertEqual(status, 200)
        live_files = camera.stills()
        session_file = os.path.join(camera.folder, "session.txt")
        with open(session_file, "wb") as f:
            f.write(session)
        text = session.decode()
        self.assertIn("insert card vx card.img\n", text)
        self.assertIn("press S2\n", text)
        self.assertTrue(text.endswith("end\n"), text[-200:])
        FrontPanel.replay = (session_file, live_files)

    def shoot(self, page, name):
        """The page's shutter held to the full press and let go: the still, copied off the card."""
        page.hold("full", 0.8)
        page.idle()
        self.assertTrue(self.camera.wait_still(name, 20), self.camera.stills())
        time.sleep(1.0)  # the camera closes the file and its folder entries
        return self.camera.copy_still(name)

    @staticmethod
    def shown_after(page, act):
        """The picture once what `act` did on the page has been drawn and stands still."""
        act()
        page.idle()
        time.sleep(1.0)
        page.settle()
        return page.picture()

    def second_page_sees_the_same(self, page):
        driver = page.driver
        first_handle = driver.current_window_handle
        driver.switch_to.new_window("tab")
        second = Page(self.browser, self.camera)
        second.settle()
        driver.switch_to.window(first_handle)
        here = page.picture()
        driver.switch_to.window(second.handle)
        there = second.picture()
        self.assertGreaterEqual(psnr(here, there), 40.0)
        frames_before = second.frames()
        self.camera.action("press menu")
        self.camera.action("release menu")
        second.wait(lambda: second.frames() > frames_before, 5, "the change on the second page")
        driver.close()  # mid-stream
        driver.switch_to.window(first_handle)
        time.sleep(0.5)
        self.assertTrue(self.camera.running())
        self.camera.action("press menu")
        self.camera.action("release menu")
        page.settle()
        self.assertEqual(self.camera.state()["keys"].count("menu"), 0)

    def test_02_bad_requests_change_nothing(self):
        camera = self.camera
        lines_before = camera.state()["lines"]
        media_before = sorted(os.listdir(os.path.join(camera.root, "media")))
        # Without the key: 403, nothing pressed, nothing kept.
        self.assertEqual(camera.action("press menu", key=False)[0], 403)
        self.assertEqual(camera.request("/frame.png", key=False)[0], 403)
        self.assertEqual(camera.request("/session", key=False)[0], 403)
        self.assertEqual(camera.action("press menu", key=False, headers={"X-Panel-Key": "0" * 32})[0], 403)
        self.assertNotIn("menu", camera.state()["keys"])
        # Lines the verbs' checks refuse, with their reasons; waits have no place here.
        for line, reason in [("press NOSUCHKEY", "unknown key NOSUCHKEY"), ("insert card xx a.img", "insert takes: card vx|sd IMAGE"),
                             ("wait 3", "waits belong in a scenario file"), ("avwait taken 1 1", "waits belong"),
                             ("fly away", 'unknown verb "fly"'), ("insert card sd ../outside.img", "below $CAMERA_ROOT"),
                             ("insert card sd sub/card.img", "bad image name sub/card.img"),
                             ("snapshot /tmp/x.png", "below $CAMERA_ROOT"), ("end", "waits belong")]:
            status, text = camera.action(line)
            self.assertEqual(status, 400, line)
            self.assertIn(reason, text, line)
        self.assertEqual(camera.state()["cards"]["sd"], "")
        # Too long, or no page of ours.
        self.assertEqual(camera.action("press " + "x" * 5000)[0], 413)
        self.assertEqual(camera.request("/state?" + "x" * 5000)[0], 413)
        self.assertEqual(camera.request("/state", headers={"X-Long": "y" * 5000})[0], 413)
        self.assertEqual(camera.request("/state?" + "x" * 10000)[0], 413)
        self.assertEqual(camera.request("/nothing")[0], 404)
        self.assertEqual(camera.request("/../../etc/passwd")[0], 404)
        # Not HTTP at all, and a connection closed half-way.
        for junk in (b"\x00\x01garbage\r\n\r\n", b"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 99\r\n\r\nshort",
                     b"POST /action HTTP/1.1\r\n" + b"X: " + b"z" * 9000 + b"\r\n\r\n"):
            port = int(camera.base.rsplit(":", 1)[1])
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                s.sendall(junk)
                s.shutdown(socket.SHUT_WR)
                try:
                    s.recv(1000)
                except OSError:
                    pass
        self.assertTrue(camera.running())
        self.assertEqual(camera.state()["lines"], lines_before)
        self.assertEqual(sorted(os.listdir(os.path.join(camera.root, "media"))), media_before)

    def test_03_rapid_presses_leave_the_keys_released(self):
        camera = self.camera
        started = time.monotonic()
        for _ in range(200):
            self.assertEqual(camera.action("press AEL"), (200, "ok"))
            self.assertEqual(camera.action("release AEL"), (200, "ok"))
        print("200 press/release pairs: %.1f s" % (time.monotonic() - started), file=sys.stderr)
        state = camera.state()
        self.assertNotIn("AEL", state["keys"])
        self.assertEqual([k for k in state["keys"] if k in ("S1", "S2", "menu", "play", "AEL")], [])
        page = Page(self.browser, camera)
        frames = page.frames()
        camera.action("press menu")
        camera.action("release menu")
        page.wait(lambda: page.frames() > frames, 5, "a change after the presses")
        camera.action("press menu")
        camera.action("release menu")
        # The console reaches a file as it is written, as it reaches a terminal.
        self.assertEqual(camera.action("testcmd cmnsrv thread"), (200, "ok"))
        page.wait(lambda: camera.state()["console_end"] > 0 and
                  os.path.getsize(camera.stdout_path) == camera.state()["console_end"], 5, "the console in its file")

    def test_04_replay_of_the_session(self):
        session_file, live_files = FrontPanel.replay
        folder = os.path.join(self.camera.folder, "replay")
        subprocess.run(["cp", "-a", "--sparse=always", os.path.join(self.camera.folder, "start-root"), folder], check=True)
        env = dict(os.environ, CAMERA_ROOT=folder, CAMERA_TIME="virtual", CAMERA_SCENARIO=session_file)
        env.pop("CAMERA_PANEL", None)
        with open(os.path.join(self.camera.folder, "replay-stderr.txt"), "w") as err:
            status = subprocess.run([CAMERA_MAIN], env=env, stdout=subprocess.DEVNULL, stderr=err, timeout=240).returncode
        self.assertEqual(status, 0, open(os.path.join(self.camera.folder, "replay-stderr.txt")).read()[-3000:])
        replayed = self.camera.stills(os.path.join(folder, "media", "card.img"))
        stills = [f for f in live_files if f[0].endswith(".JPG")]
        self.assertEqual(len(stills), 2, live_files)
        self.assertEqual(replayed, live_files)

    def test_05_power_button_off_and_on(self):
        camera = self.camera
        page = Page(self.browser, camera)
        page.settle()
        # The earlier cases leave the menu open: a half press brings the recording screen,
        # which is also the screen a wake-up shows.
        page.hold("half", 0.3)
        page.idle()
        page.settle()
        awake = page.picture()
        page.screenshot("panel-before-off.png")
        marks = len(camera.marks())
        page.driver.find_element(By.ID, "power").click()
        page.idle()
        self.assertTrue(camera.wait_mark("evnt OFF Req.", 20, marks), "the shut-off ran")
        page.wait(lambda: camera.state()["suspended"], 30, "the camera asleep")
        page.wait(lambda: mean_level(page.picture()) < 1, 10, "the dark panel")
        page.screenshot("panel-off.png")
        self.assertTrue(camera.running(), "a suspend with the panel open does not end the run")
        time.sleep(1.0)
        self.assertTrue(camera.running())
        page.wait(lambda: page.driver.find_element(By.ID, "power").text == "Power on", 5, "the power button's next step")
        page.driver.find_element(By.ID, "power").click()
        page.idle()
        self.assertEqual(page.results_since(-1)[0]["status"], 200, page.results_since(-1))
        self.assertTrue(camera.wait_mark("App Resume Req.", 20, marks), "the resume ran")
        self.assertTrue(camera.wait_mark("App Start Comp.", 20, marks), "the recording screen is up again")
        self.assertFalse(camera.state()["suspended"])
        page.settle()
        # The screen comes back piece by piece after the wake-up (on a loaded machine the
        # picture can stand still between two of its draws, and at a load of 40 it took more
        # than 10 s of real time): it must be the recording screen again, within half a minute.
        seen = []
        def back():
            seen.append(psnr(page.picture(), awake))
            return seen[-1] >= 30.0
        try:
            page.wait(back, 30, "the recording screen again")
        finally:
            page.screenshot("panel-after-wake.png")
        self.assertGreaterEqual(seen[-1], 30.0, "the recording screen returns (PSNR %s)" % seen[-3:])
        page.hold("full", 0.8)
        page.idle()
        self.assertTrue(camera.wait_still("DSC00003.JPG", 8), "the shot after the wake is written")

    def test_06_only_the_panels_own_page_presses(self):
        camera = self.camera
        port = camera.base.rsplit(":", 1)[1]
        cookie = "panel_key_%s=%s" % (port, camera.key)
        own = camera.base
        stills = len(camera.stills())
        lines = camera.state()["lines"]

        def curl(line, *headers):
            command = ["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", "POST", "--data-binary", line]
            for header in headers:
                command += ["-H", header]
            return int(subprocess.run(command + [camera.base + "/action"], capture_output=True, text=True).stdout)

        # (what, headers, taken): a request that changes the camera needs its own page's
        # origin (or no browser's headers at all) and the key in the header.
        cases = [
            ("the cookie from another site", ["Cookie: " + cookie, "Origin: http://example.invalid"], False),
            ("the cookie from an opaque origin", ["Cookie: " + cookie, "Origin: null"], False),
            ("the cookie, cross-site", ["Cookie: " + cookie, "Sec-Fetch-Site: cross-site"], False),
            ("the cookie from another port", ["Cookie: " + cookie, "Sec-Fetch-Site: same-site"], False),
            ("the cookie from the page's own origin", ["Cookie: " + cookie, "Origin: " + own], False),
            ("the cookie alone", ["Cookie: " + cookie], False),
            ("the header from another port", ["X-Panel-Key: " + camera.key, "Origin: http://127.0.0.1:8777"], False),
            ("the header from another site", ["X-Panel-Key: " + camera.key, "Sec-Fetch-Site: cross-site"], False),
            ("a wrong header from the own origin", ["X-Panel-Key: " + "0" * 32, "Origin: " + own], False),
            ("the header and the cookie from another site",
             ["X-Panel-Key: " + camera.key, "Cookie: " + cookie, "Origin: http://example.invalid"], False),
            ("the header from the page's own origin", ["X-Panel-Key: " + camera.key, "Origin: " + own], True),
            ("the header from localhost of the same port",
             ["X-Panel-Key: " + camera.key, "Origin: http://localhost:" + port], True),
            ("the header, same-origin", ["X-Panel-Key: " + camera.key, "Sec-Fetch-Site: same-origin"], True),
            ("the header from a program", ["X-Panel-Key: " + camera.key], True),
        ]
        taken = 0
        for what, headers, ok in cases:
            with self.subTest(what):
                status = curl("release AEL" if ok else "press S2", *headers)
                self.assertEqual(status, 200 if ok else 403)
                taken += ok
        # The reading pages keep the cookie (an <img> carries no header).
        for path in ("/state", "/frame.png", "/session"):
            status = int(subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", "Cookie: " + cookie,
                                         camera.base + path], capture_output=True, text=True).stdout)
            self.assertEqual(status, 200, path)
        self.assertNotIn("S2", camera.state()["keys"])
        self.assertEqual(camera.state()["lines"], lines + taken)

        # A page of another port in the same browser, which holds the panel's cookie: its
        # fetch without CORS, its beacon, its form and its fetch with a guessed header press
        # nothing; nor can it frame the panel's page.
        other = OtherOrigin(ATTACK_PAGE.replace("PANEL", camera.base))
        try:
            driver = self.browser.driver
            first = driver.current_window_handle
            driver.switch_to.new_window("tab")
            Page(self.browser, camera).settle()  # the browser has the cookie now
            driver.get(other.base + "/")
            until = time.monotonic() + 20
            while time.monotonic() < until and not driver.execute_script("return window.attempts && window.attempts.done"):
                time.sleep(0.1)
            attempts = driver.execute_script("return window.attempts")
            self.assertTrue(attempts and attempts["done"], attempts)
            self.assertFalse(attempts["guessed header taken"], attempts)
            self.assertFalse(attempts["framed"], attempts)
            time.sleep(1.0)
            state = camera.state()
            self.assertNotIn("S2", state["keys"])
            self.assertEqual(state["lines"], lines + taken)
            self.assertEqual(len(camera.stills()), stills)
            driver.close()
            driver.switch_to.window(first)
        finally:
            other.close()

    def test_07_keys_let_go_when_the_page_goes(self):
        camera = self.camera
        driver = self.browser.driver
        first = driver.current_window_handle
        # (what, what the page does before it is closed): closed as a person closes it (the
        # page lets go as it goes), and a page that can no longer say so (the camera lets go
        # once its connections have ended).
        for what, before_close in [("closed", ""), ("gone without a word", "held.clear();")]:
            with self.subTest(what):
                driver.switch_to.new_window("tab")
                page = Page(self.browser, camera)
                page.settle()
                page.js("press('S1');")
                page.idle()
                page.wait(lambda: "S1" in camera.state()["keys"], 5, "S1 held")
                page.js(before_close)
                driver.close()
                closed = time.monotonic()
                driver.switch_to.window(first)
                while "S1" in camera.state()["keys"] and time.monotonic() - closed < 10:
                    time.sleep(0.05)
                let_go = time.monotonic() - closed
                print("\n%s: S1 let go %.2f s after the close" % (what, let_go), file=sys.stderr)
                self.assertNotIn("S1", camera.state()["keys"])
                self.assertLessEqual(let_go, 2.0)
                session = camera.request("/session")[1].decode()
                self.assertEqual(session.count("press S1\n"), session.count("release S1\n"), session[-400:])
                self.assertTrue(session.rstrip().split("\n")[-3].endswith("release S1"), session[-200:])

    def test_08_a_frozen_tab_gets_its_picture_back(self):
        camera = self.camera
        self.assertTrue(camera.wait_mark("-> App Start Comp.", 60))
        # A tab of its own, closed at the end: the browser keeps what it held back for the
        # frozen tab's connections for as long as the tab is open.
        driver = self.browser.driver
        first = driver.current_window_handle
        driver.switch_to.new_window("tab")
        try:
            self.frozen_tab_gets_its_picture_back(Page(self.browser, camera))
        finally:
            driver.close()
            driver.switch_to.window(first)

    def frozen_tab_gets_its_picture_back(self, page):
        camera = self.camera
        page.settle()
        driver = page.driver
        camera.action("press menu")
        time.sleep(0.1)
        camera.action("release menu")
        page.settle()
        driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
        try:
            # The camera's picture moves on while the tab is frozen: the menu's cursor, back
            # and forth, more pictures than the browser takes in for a page that reads none.
            frame = camera.state()["frame"]
            for key in ["right", "left"] * 15:
                camera.action("press " + key)
                time.sleep(0.05)
                camera.action("release " + key)
                time.sleep(0.25)
            self.assertGreater(camera.state()["frame"], frame + 10)
            time.sleep(6)
        finally:
            driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
        camera.action("press down")
        pressed = time.monotonic()
        camera.action("release down")
        until = time.monotonic() + 5
        shown = None
        while time.monotonic() < until:
            if page.js("return window.panel.sequence") >= camera.state()["frame"] and page.frames() > 0:
                shown = time.monotonic() - pressed
                break
            time.sleep(0.05)
        print("\nthe key after the frozen tab's resume: on the page after %s s" %
              ("%.2f" % shown if shown is not None else "never"), file=sys.stderr)
        self.assertIsNotNone(shown, "the frozen tab never got its picture back")
        self.assertLessEqual(shown, 1.0)
        camera.action("press menu")
        camera.action("release menu")

    def recording_screen_page(self):
        """A page of the camera at its recording screen, from wherever the cases left it."""
        self.assertTrue(self.camera.wait_mark("-> App Start Comp.", 60))
        page = Page(self.browser, self.camera)
        page.settle()
        page.hold("half", 0.3)
        page.idle()
        page.settle()
        return page

    def test_09_a_shot_and_the_cameras_sounds_show_on_the_page(self):
        camera = self.camera
        page = self.recording_screen_page()
        # The shutter's moment: the picture darkens a moment (the camera's sound control
        # plays no sound for a shot of its own).
        stills = len([f for f, _ in camera.stills() if f.upper().endswith(".JPG")])
        shutters = page.js("return window.panel.shutters")
        page.hold("full", 0.8)
        page.idle()
        page.wait(lambda: page.js("return window.panel.shutters") == shutters + 1, 10, "the shutter's moment")
        self.assertTrue(camera.wait_still("DSC%05d.JPG" % (stills + 1), 20), camera.stills())
        # The menu's cursor beeps on the camera's speaker: the page plays it; switched off, not.
        for sound_on in (True, False):
            with self.subTest(sound_on=sound_on):
                page.js("document.getElementById('sound-on').checked = arguments[0];", sound_on)
                page.keyboard("m")
                page.idle()
                page.settle()
                sounds = len(page.js("return window.panel.sounds"))
                page.press_key("[data-key=down]", 0.1)
                page.idle()
                page.wait(lambda: len(page.js("return window.panel.sounds")) > sounds, 10, "the cursor's beep")
                heard = page.js("return window.panel.sounds.slice(arguments[0])", sounds)
                self.assertEqual([h["played"] for h in heard], [sound_on] * len(heard), heard)
                page.keyboard("m")
                page.idle()
                page.settle()
        page.js("document.getElementById('sound-on').checked = true;")

    def test_10_the_card_view_the_side_panel_and_the_tv(self):
        camera = self.camera
        page = self.recording_screen_page()
        finder = lambda: page.driver.find_element(By.ID, "switch-LV_OVF_Change").text
        page.wait(lambda: finder() == "finder: optical", 5, "the finder switch at the optical finder")
        # A fresh shot, then a movie in the live view.
        before = {path for path, _ in camera.stills()}
        page.hold("full", 0.8)
        page.idle()
        page.driver.find_element(By.ID, "switch-LV_OVF_Change").click()
        page.idle()
        page.wait(lambda: finder() == "finder: live view", 5, "the finder switch at the live view")
        time.sleep(2)
        page.press_key("[data-key=MOVIE]", 0.2)
        page.idle()
        time.sleep(2)
        # While the camera records, the card view reads nothing.
        page.js("window.panel.card = null; document.getElementById('card-list').click();")
        page.wait(lambda: page.js("return window.panel.card"), 30, "the card view's answer")
        self.assertTrue(page.js("return window.panel.card.busy"))
        self.assertEqual(page.driver.find_element(By.ID, "card-note").text, "card busy")
        time.sleep(2)
        page.press_key("[data-key=MOVIE]", 0.2)
        page.idle()
        until = time.monotonic() + 60
        new = []
        while time.monotonic() < until:
            new = [f for f in camera.stills() if f[0] not in before]
            if any(p.upper().endswith((".MP4", ".MTS")) and size > 0 for p, size in new) and any(
                    p.upper().endswith(".JPG") for p, _ in new):
                break
            time.sleep(0.5)
        # The recording's end: the files stop changing.
        for _ in range(20):
            time.sleep(2.5)
            again = [f for f in camera.stills() if f[0] not in before]
            if again == new:
                break
            new = again
        still = [f for f in new if f[0].upper().endswith(".JPG") and "/DCIM/" in f[0].upper()]
        movie = [f for f in new if f[0].upper().endswith((".MP4", ".MTS"))]
        self.assertTrue(still and movie, new)
        page.driver.find_element(By.ID, "switch-LV_OVF_Change").click()  # back to the finder
        page.idle()
        page.wait(lambda: finder() == "finder: optical", 5, "the finder switch back at the optical finder")
        # The card view, once the camera has let the card rest.
        card = None
        until = time.monotonic() + 60
        while time.monotonic() < until:
            page.js("window.panel.card = null; document.getElementById('card-list').click();")
            page.wait(lambda: page.js("return window.panel.card"), 30, "the card's listing")
            card = page.js("return window.panel.card")
            if not card["busy"]:
                break
            time.sleep(1)
        self.assertFalse(card["busy"], card)
        listed = {f["path"].replace("\\", "/"): f for f in card["files"]}
        for path, size in still + movie:
            path = path[2:] if path.startswith("::") else path  # mdir's drive
            self.assertIn(path, listed, sorted(listed))
            self.assertEqual(listed[path]["size"], size, path)
            self.assertRegex(listed[path]["time"], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        # The side panel shows what the page's last look at the camera's state saw (once a
        # second): the card at rest by the next look.
        space = r"^[0-9.]+ [GM]iB, [0-9.]+ [GMK]iB free$"
        page.wait(lambda: re.match(space, page.driver.find_element(By.ID, "space-vx").text), 5, "the card's space at rest")
        self.assertRegex(page.driver.find_element(By.ID, "space-vx").text, space)
        # The picture at full size: the bytes the page gets are the file's, its size the shot's.
        still_path, still_size = still[0]
        card_path = listed[still_path[2:] if still_path.startswith("::") else still_path]["path"]
        opened = page.js("""
            const link = [...document.querySelectorAll('a.card-open')].find((a) => a.textContent === arguments[0]);
            const bytes = await (await fetch(link.href)).arrayBuffer();
            const picture = new Image();
            picture.src = link.href;
            await picture.decode();
            return [bytes.byteLength, picture.naturalWidth, picture.naturalHeight];""".join(["return (async () => {", "})();"]),
                         card_path)
        self.assertEqual(opened[0], still_size)
        copied = camera.copy_still(still_path.rsplit("/", 1)[1])
        width, height = Image.open(copied).size
        self.assertEqual(opened[1:], [width, height])
        # Downloaded byte for byte.
        downloads = os.path.join(camera.folder, "downloads")
        os.makedirs(downloads, exist_ok=True)
        page.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        page.js("""[...document.querySelectorAll('a.card-download')].find(
            (a) => a.previousSibling === null && a.href.includes(encodeURIComponent(arguments[0]))).click();""", card_path)
        target = os.path.join(downloads, still_path.rsplit("/", 1)[1])
        page.wait(lambda: os.path.exists(target) and os.path.getsize(target) == still_size, 30, "the download")
        with open(target, "rb") as a, open(copied, "rb") as b:
            self.assertEqual(a.read(), b.read())
        # Read-only, and nothing off the listing.
        for path in ("\\..\\..\\etc\\passwd", "/etc/passwd", "\\DCIM", "\\NOSUCH.JPG", card_path + "\\.."):
            status, _ = camera.request("/card/file?slot=vx&path=" + urllib.parse.quote(path))
            self.assertEqual(status, 404, path)
        self.assertEqual(camera.request("/card/file?slot=xx&path=" + urllib.parse.quote(card_path))[0], 400)
        self.assertEqual(camera.request("/card/file?slot=vx&path=" + urllib.parse.quote(card_path), body="x")[0], 404)
        # The HDMI TV's picture beside the LCD while a TV is plugged and on.
        self.assertFalse(page.js("return window.panel.tvShown"))
        self.assertEqual(camera.action("hdmi plug varied:12"), (200, "ok"))
        camera.action("tv power on")
        page.wait(lambda: page.js("return window.panel.tvShown"), 10, "the TV's picture")
        page.wait(lambda: page.js("return document.getElementById('tv').naturalWidth") == 480, 10, "the TV's frame")
        page.screenshot("panel-tv.png")
        self.assertEqual(camera.action("hdmi unplug"), (200, "ok"))
        page.wait(lambda: not page.js("return window.panel.tvShown"), 10, "the TV's picture gone")

    def test_11_the_first_page_load_counts_as_a_key(self):
        # A camera whose auto power off comes after 20 s (the backup store's override), whose
        # page is first opened 12 s after its start: it stays on for 20 s from then.
        camera = Camera("late", backup=["01134300 14"])
        try:
            self.assertTrue(camera.wait_mark("-> App Start Comp.", 60))
            started = time.monotonic() - int(camera.marks().split("-> App Start Comp.")[0].split("\n")[-1].split()[0]) / 1e6
            time.sleep(max(0.0, started + 12 - time.monotonic()))
            driver = self.browser.driver
            first = driver.current_window_handle
            driver.switch_to.new_window("tab")
            try:
                Page(self.browser, camera)
                time.sleep(max(0.0, started + 26 - time.monotonic()))
                self.assertFalse(camera.state()["suspended"], "the camera went off 20 s after its start")
                until = started + 45
                while not camera.state()["suspended"] and time.monotonic() < until:
                    time.sleep(0.2)
                self.assertTrue(camera.state()["suspended"], "the camera's own timer ran on from the page's load")
                session = camera.request("/session")[1].decode()
                self.assertIn("press AEL\n", session)
                self.assertIn("release AEL\n", session)
            finally:
                driver.close()
                driver.switch_to.window(first)
        finally:
            camera.stop()

    def test_12_a_picture_from_the_disk_is_the_scene_the_camera_shoots(self):
        camera = self.camera
        page = self.recording_screen_page()
        finder = lambda: page.driver.find_element(By.ID, "switch-LV_OVF_Change").text
        if finder() == "finder: optical":
            page.driver.find_element(By.ID, "switch-LV_OVF_Change").click()
            page.idle()
        page.wait(lambda: finder() == "finder: live view", 5, "the finder switch at the live view")
        page.settle()
        # A photograph-like picture of 3000 x 2000 on this machine's disk: gradients under a
        # fractal's detail, a lens's blur and a sensor's grain.
        garden = os.path.join(camera.folder, "garden.jpg")
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "gradients=s=3000x2000:c0=0x3060a0:c1=0xd0b080:c2=0x406030:nb_colors=3:seed=3,format=rgb24",
                        "-f", "lavfi", "-i", "mandelbrot=s=3000x2000:start_scale=1.5:maxiter=160,format=rgb24",
                        "-filter_complex", "[0][1]blend=all_mode=overlay:all_opacity=0.5,gblur=sigma=1,noise=alls=2:allf=t",
                        "-frames:v", "1", "-q:v", "2", garden], check=True)
        source = Image.open(garden).convert("RGB")
        shown = live_view_of(source)
        self.assertLess(close_share(page.picture(), shown, MIDDLE), 0.3, "not before it is chosen")
        # Chosen on the page: the live view shows it within a second.
        lines = camera.state()["lines"]
        chosen = time.monotonic()
        page.driver.find_element(By.ID, "scene-file").send_keys(garden)
        # Each look takes the canvas as it is when it starts, then encodes, carries and compares
        # it (a few hundred milliseconds on a loaded machine): the picture was shown by the
        # start of the look that finds it.
        while True:
            looked = time.monotonic()
            if close_share(page.picture(), shown, MIDDLE) >= 0.6 or looked - chosen >= 10:
                break
            time.sleep(0.02)
        took = looked - chosen
        page.screenshot("panel-scene.png")
        print(" [the picture shown %.2f s after it was chosen]" % took, end=" ", file=sys.stderr)
        self.assertLess(took, 1.0)
        page.idle()
        kept = os.path.join(camera.root, "media", "scenes", "garden.jpg")
        with open(kept, "rb") as a, open(garden, "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertEqual(camera.state()["scene"], "media/scenes/garden.jpg")
        page.wait(lambda: page.driver.find_element(By.ID, "scene-now").text == "garden.jpg", 5,
                  "the page naming the scene it shows")
        self.assertIn("scene media/scenes/garden.jpg\n", camera.request("/session")[1].decode())
        self.assertEqual(camera.state()["lines"], lines + 1)
        # A shot of it: the still on the card is the picture's 3:2 frame.
        stills = len([f for f, _ in camera.stills() if f.upper().endswith(".JPG")])
        page.hold("full", 0.8)
        page.idle()
        name = "DSC%05d.JPG" % (stills + 1)
        self.assertTrue(camera.wait_still(name, 20), camera.stills())
        shot = djpeg_picture(camera.copy_still(name))
        self.assertEqual(shot.size, (4272, 2848))
        part = sensor_part(source)
        self.assertGreaterEqual(psnr(shot.resize(part.size, Image.BICUBIC), part), 30.0)
        # The same file again is the one kept; another of that name is kept beside it; one that
        # does not decode is answered with the reason, not kept, and the scene stays.
        with open(garden, "rb") as f:
            body = f.read()
        self.assertEqual(camera.request("/scene?name=garden.jpg", body, headers={"Origin": camera.base}),
                         (200, b"ok scene media/scenes/garden.jpg\n"))
        other = io.BytesIO()
        Image.new("RGB", (640, 480), (90, 120, 200)).save(other, "JPEG")
        self.assertEqual(camera.request("/scene?name=garden.jpg", other.getvalue(), headers={"Origin": camera.base}),
                         (200, b"ok scene media/scenes/garden-2.jpg\n"))
        status, text = camera.request("/scene?name=notes.jpg", b"these are words, not a picture\n" * 4,
                                      headers={"Origin": camera.base})
        self.assertEqual(status, 400)
        self.assertIn(b"scene: media/scenes/notes.jpg: ", text)
        self.assertFalse(os.path.exists(os.path.join(camera.root, "media", "scenes", "notes.jpg")))
        self.assertNotEqual(camera.state()["scene"], "media/scenes/notes.jpg")
        # Only from the panel's own page: no key header, or another page's origin, keeps nothing.
        # (A small picture: the panel answers such a request before it reads the body.)
        for headers, key in (({}, False), ({"Origin": "http://127.0.0.1:1"}, True)):
            self.assertEqual(camera.request("/scene?name=other.jpg", other.getvalue(), key=key, headers=headers)[0], 403)
        self.assertFalse(os.path.exists(os.path.join(camera.root, "media", "scenes", "other.jpg")))
        # The test pictures again, chosen from the list.
        page.js("document.getElementById('scene-kept').value = 'card';")
        page.driver.find_element(By.ID, "scene-use").click()
        page.idle()
        self.assertEqual(camera.state()["scene"], "card")
        page.driver.find_element(By.ID, "switch-LV_OVF_Change").click()  # back to the finder
        page.idle()


# A page of another origin (another port of this machine) that tries to press the shutter
# of the panel at PANEL with the panel's cookie, as a page open in the same browser could.
ATTACK_PAGE = """<!doctype html><html><body>
<iframe name="sink" id="sink"></iframe>
<form id="form" method="POST" action="PANEL/action" enctype="text/plain" target="sink">
<input type="hidden" name="press S2" value=""></form>
<iframe id="framed" src="PANEL/"></iframe>
<script>
window.attempts = {done: false};
(async () => {
  try { await fetch('PANEL/action', {method: 'POST', mode: 'no-cors', credentials: 'include', body: 'press S2'}); }
  catch (e) { window.attempts['no-cors fetch'] = String(e); }
  try { navigator.sendBeacon('PANEL/action', 'press S2'); } catch (e) { window.attempts.beacon = String(e); }
  document.getElementById('form').submit();
  let taken = false;
  try {
    const r = await fetch('PANEL/action', {method: 'POST', credentials: 'include', body: 'press S2',
                                           headers: {'X-Panel-Key': '00000000000000000000000000000000'}});
    taken = r.ok;
  } catch (e) { window.attempts['guessed header'] = String(e); }
  window.attempts['guessed header taken'] = taken;
  await new Promise((done) => setTimeout(done, 1500));
  let framed = false;
  try { framed = !!document.getElementById('framed').contentWindow.panel; } catch (e) { framed = false; }
  window.attempts.framed = framed;
  window.attempts.done = true;
})();
</script></body></html>"""


class OtherOrigin:
    """A page served on another port of 127.0.0.1, in a thread of this process."""

    def __init__(self, html):
        body = html.encode()

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.base = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def main():
    global CAMERA_MAIN, WORK
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    CAMERA_MAIN = os.path.abspath(sys.argv[1])
    # A run ended by a signal (CTest's time-out) still removes its folder and its cameras.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if MISSING:
        print("panel_test: skipped, missing: " + ", ".join(MISSING), file=sys.stderr)
        return SKIPPED
    WORK = tempfile.mkdtemp(prefix="panel-test-")
    try:
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(FrontPanel)
        result = unittest.TextTestRunner(verbosity=2, failfast=False).run(suite)
        if not result.wasSuccessful() and os.environ.get("CAMERA_KEEP_ROOTS"):
            print("panel_test: kept " + WORK, file=sys.stderr)
            WORK = None
        return 0 if result.wasSuccessful() else 1
    finally:
        if WORK:
            shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
