#!/usr/bin/env python3
"""monkey: the camera under a random user.

From a seed, a scenario of lines a person and the world could cause (keys with their holds,
the dials and switches, cards pulled, swapped, write-protected and cut, cables, the power),
run on camera_main on virtual time with the simulator's faults, then the camera's cards
checked by outside readers after one more clean power-on. A failing scenario is shrunk and
kept as a case (docs/host.md, "The random user").

  monkey.py gen [--seed N] [--lines N] [--profile P]      the scenario on standard output
  monkey.py run [--seed N] [--lines N] [--profile P] [--faults LIST] [--shrink] [--found DIR]
                [--keep DIR] [--json]                     one seed: run it, check every invariant
  monkey.py check FILE... [--keep DIR]                    each kept scenario, checked against the
                                                          invariant its header names
  monkey.py shrink FILE [--invariant NAME] [--out FILE]   the shortest scenario that still breaks it
  monkey.py seeds LIST [--lines N] [--faults LIST]        each seed of LIST (1,5,9 or 1-20), seed S with
                                                          profile S-1 mod 4 unless --profile names one
  (check takes folders too: each *.txt in them, not in their sub-folders)
  (--keep DIR: the run's folder, its root and what the camera printed, kept as DIR, made with
   its parents where missing; check of several files keeps each as DIR/FILE)

Options of every command that runs the camera:
  --camera PATH    camera_main (default: build/release/main/camera_main of this checkout)
  --avidx PATH     the AV index tool (default: beside camera_main's build, tools/avidx/avidx)
  --limit-factor F real seconds allowed per second of camera time planned (default 3)
  --stall S        a run with no mark and no output for S real seconds hangs (default 60)
  --runs N         shrink: runs at most (default 150)
  --tries N        shrink: a shorter scenario still fails when one of N runs of it does (default 1;
                   more for a failure the thread order or the faults' draws decide)

Profiles: general, movie (the movie road), play (playback), cards (cards and cables).
Faults: a list as CAMERA_FAULTS takes it ("card-write-fail=0.02,slow-card=0.1", "all", "none").
The seed goes to the camera as CAMERA_SEED: the faults' draws and, where the clock's scheduler
takes it, the order of the threads, follow it.

Invariants: run-ends, card-clean, stills-read, movies-read, no-empty-file, index-matches,
nothing-lost, screens-clean.

Status: 0 every invariant held (check: every file's), 1 an invariant broke (named on standard
output) or a file cannot be read or a run kept (named, with the reason, on standard error),
2 a usage error.
"""
import ctypes
import datetime
import errno
import functools
import hashlib
import json
import math
import os
import random
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
BDCHECK = os.path.join(TOP, "tools", "avchd", "tests", "bdcheck.py")

INVARIANTS = ["run-ends", "card-clean", "stills-read", "movies-read", "no-empty-file", "index-matches",
              "nothing-lost", "screens-clean"]
PROFILES = ["general", "movie", "play", "cards"]

# ---- the random user -----------------------------------------------------------------------

# The body's keys (key layout variant 1, docs/scenarios.md): the buttons a person presses and
# lets go, and the switches that stay where they are put.
BUTTONS = {"play": 6, "menu": 6, "del": 3, "exp_bias": 2, "func": 2, "evf": 1, "up": 6, "down": 6, "right": 6,
           "left": 6, "AEL": 2, "ENTER": 8, "MOVIE": 3, "PV": 1, "FH": 1, "T_LIFT": 1}
SWITCHES = {"LV_OVF_Change": 6, "AF_MF_Change": 2, "Lens_AF_MF_CHANGE": 1, "GPS": 1, "FLASH_POPUP": 1,
            "FLASH_DOWN": 1, "LENS_LOCK": 1, "LENS_PORT": 1, "eye": 2, "dc": 1}
MODE_POSITIONS = [0, 1, 2, 3, 4, 5, 12, 13, 14, 15]

# Weights of each kind of line a profile draws (each kind writes one line or a few: a tap is
# a press, its hold and the release). Documented in docs/host.md.
WEIGHTS = {
    "general": {"tap": 30, "shutter": 12, "hold": 3, "mode": 4, "command": 3, "direction": 1, "switch": 4,
                "movie": 3, "setting": 2, "pull": 2, "insert": 2, "swap": 1, "wp": 1, "pc-card": 1, "cut": 1,
                "usb": 3, "hdmi": 1, "tv": 1, "power": 3, "wait": 15},
    "movie": {"tap": 14, "shutter": 6, "hold": 2, "mode": 2, "command": 1, "direction": 1, "switch": 3,
              "movie": 20, "setting": 4, "pull": 2, "insert": 2, "swap": 1, "wp": 0, "pc-card": 1, "cut": 2,
              "usb": 1, "hdmi": 1, "tv": 0, "power": 3, "wait": 12},
    "play": {"tap": 40, "shutter": 10, "hold": 3, "mode": 2, "command": 2, "direction": 1, "switch": 2,
             "movie": 3, "setting": 1, "pull": 1, "insert": 1, "swap": 1, "wp": 1, "pc-card": 2, "cut": 1,
             "usb": 1, "hdmi": 3, "tv": 3, "power": 2, "wait": 12},
    "cards": {"tap": 12, "shutter": 10, "hold": 1, "mode": 1, "command": 1, "direction": 0, "switch": 2,
              "movie": 4, "setting": 3, "pull": 8, "insert": 8, "swap": 4, "wp": 3, "pc-card": 4, "cut": 3,
              "usb": 8, "hdmi": 3, "tv": 1, "power": 5, "wait": 10},
}
# SET pressed and released: the answer to a question the camera asks (its recovery of a movie).
ANSWER = ("press ENTER", "wait 0.2", "release ENTER")
# The keys a person lets go of before answering those questions: SET held since before they
# came answers nothing (only a press does), and a held arrow's repeats move the focus of each
# question as it comes (LEFT puts it on "Cancel"), so that SET answers what the arrow chose:
# "Cancel" of the first question asks whether to give the movie up, "Cancel" of that brings the
# first back, and the questions go round for as long as the arrow is held.
LET_GO_TO_ANSWER = ("ENTER", "left", "right")

# Keys a profile favours over the table above (playback: PLAY, the arrows, DEL and ENTER).
KEY_BIAS = {"play": {"play": 14, "left": 10, "right": 10, "del": 6, "ENTER": 10, "up": 5, "down": 5}}

CARDS = {"card.img": "vx", "sd.img": "sd"}
PC_CARD = "pc.img"
SNAPSHOT_EVERY = 15  # lines
# A card is out of its opening for a hand's moment at least before it (or another) goes in:
# the camera reads the slot's lines every 50 ms and takes a level that held for two readings,
# so a card pulled and put back within that is one no person moves (the camera never learns
# it was out, and the card's first writes after it go nowhere).
CARD_OUT_SECONDS = 0.2
# The questions about a movie come once the camera has closed it and read its card again: the
# movie's stop, the card put back, the card given back by the PC's cable. A person answers what
# the screen shows, and the random user answers 2 s after such a line at the soonest (its
# answers before a cable): SET sooner lands on the screen before the question and answers
# nothing.
ASKED_AFTER_SECONDS = 2.0
# A movie stopped by MOVIE is closed before the recording screen takes the key again, which a
# slow card stretches: a press while it closes starts nothing. A person waits for the screen
# to come back before the next movie, and the random user presses MOVIE this long after a stop
# at the soonest (sooner, it could not know whether a movie records).
MOVIE_AGAIN_SECONDS = 3.0
# MOVIE is read only on the recording screen at rest: pressed while the top screen still changes
# over (after a card, a cable or the boot) it starts nothing, and pressed while the camera
# switches over to the movie it started it is dropped, the movie recording on. A person looks
# at the screen before each press, and so does the random user: the press that starts a movie
# comes once the shooting screen is up and at rest (`movie ready`: the top screen's recording
# state, the live view idle, the card put in mounted), and the stop is `movie stop`, which
# presses MOVIE once the movie screen shows recording and nothing when no movie records (its
# start refused, or ended on its own): the camera's answer, not a count of presses, tells
# whether a movie records. Each waits at most this long.
MOVIE_READY_LINE = "movie ready 30"
MOVIE_STOP_LINE = "movie stop 30"
# While a movie records, capture control passes MOVIE on to the recording screen only when no
# shooting key is held; of the keys the random user holds, the focus hold (FH) is the one it
# counts then (AEL and SET it counts only before a recording starts). A person whose press
# stops nothing lets go and presses again; the random user lets the focus hold go before its
# stop, so that the stop reads the camera's answer to the key alone.
MOVIE_HELD_BACK = ("FH",)
# A card pulled while a movie records ends it (the card's questions wait for its return), and so
# does one pulled while the movie starts, unless a card is back before the recording opens its
# file, about a second after MOVIE (a slow card or a late companion stretches it): the start saw
# the card go ("No card" over the movie screen), goes on, and the movie records on the card put
# in ("REC" and its time), which only MOVIE ends. The lines do not tell when the file opens: a
# card pulled and one put in, both sooner than this after the MOVIE that started the movie, leave
# a movie that may record, and `movie stop` reads whether one does (it presses nothing where the
# start ended).
MOVIE_START_SECONDS = 3.0
# A card put in while the camera is on is mounted before the recording screen records on it:
# while it mounts the screen says "[Mount]", and a MOVIE pressed then starts nothing (the
# warning "No memory card." follows). How long it takes is the card's: a slow card's writes
# stretch a computer's card's mount past 4 s. As a person waits for "[Mount]" to go, the random
# user waits for the mount's end before it presses MOVIE (`mounted`: the line returns once the
# camera has ended the mount of the card put in last, at once when it has already), at most
# this long (sooner, it could not know whether its press started a movie).
MOUNTED_LINE = "mounted 30"
# A key pressed on the recording screen may open another screen (RIGHT the flash mode's, MENU
# the menu, PLAY playback), where MOVIE starts no movie (the flash mode's screen takes it back
# to the recording screen), and so may a cable or a TV. A person about to start a movie brings
# the shooting screen back first with a half press, which those screens give way to (the flash
# mode's, the menu, playback, the help): the random user taps S1 before a MOVIE that starts a movie once such a line came since the last
# half press or movie key (sooner, it could not know whether its press started a movie).
HALF_PRESS = ("press S1", "wait 0.30", "release S1", "wait 0.50")
# With the PC's cable in, a card put in is mounted as the cable's function has it: there the
# random user keeps to a fixed wait, MOVIE this long after the card went in at the soonest.
MOUNT_SECONDS = 1.5
# Its answers at fixed times can come before the questions do: a slow card's writes put off a
# movie's close, the check of a card put back and its repair by seconds, and the cable under a
# question starts no USB function, nor does the recording application start at a wake. As a
# person reads the screen before the cable and before waiting for that start, the random user
# answers what the screen shows then (`answered`: SET for each question of the repair screen
# as it comes, until the shooting screen is back and stays), at most this long.
ANSWERED_LINE = "answered 30"


def out_too_short(lines):
    """The wait a card put in now still needs: CARD_OUT_SECONDS less the waits since the last
    card came out of the opening (None: no card came out since the last went in)."""
    waited = 0.0
    for line in reversed(lines):
        w = line.split()
        if w[:2] == ["insert", "card"]:
            return None
        if w[:2] == ["remove", "card"]:
            return round(CARD_OUT_SECONDS - waited, 2) if waited < CARD_OUT_SECONDS else None
        if len(w) == 2 and w[0] == "wait":
            waited += float(w[1])
    return None
# The finder's switch to the live view changes the camera's mode for a moment: a MOVIE in that
# instant starts nothing. The random user taps MOVIE at least this long after the switch.
LV_SETTLE_SECONDS = 0.3


def lv_too_short(lines):
    """The wait a MOVIE pressed now still needs: LV_SETTLE_SECONDS less the waits since the
    finder's switch to the live view (None: the last switch of the finder was long enough ago,
    or was none to the live view)."""
    waited = 0.0
    for line in reversed(lines):
        w = line.split()
        if w[:2] == ["dial", "LV_OVF_Change"]:
            if w[2:] == ["off"] and waited < LV_SETTLE_SECONDS:
                return round(LV_SETTLE_SECONDS - waited, 2)
            return None
        if len(w) == 2 and w[0] == "wait":
            waited += float(w[1])
            if waited >= LV_SETTLE_SECONDS:
                return None
    return None


BKUP_LINES = ["00115000 00", "01031000 03"]  # auto power off off; detection watches both slots
PC_CARD_LINE = "# card made by a computer: "


class World:
    """What the person and the world have done so far, as a scenario's lines tell it: the keys
    held, the card in the opening and the cards' write-protect switches, the cables, the
    finder at the live view, a movie a MOVIE press may have started and whether the
    recovery's questions wait for their answers since, the power. The random user writes its
    lines from it and by its rules (`refusal`); the shrinker keeps a shorter scenario only
    when the same rules allow every line of it, so that a shrunk scenario stays one the
    random user could have written."""

    ANSWERS = [*ANSWER, "wait 1", *ANSWER]  # the recovery's two questions answered
    # What a person does while the camera sleeps: waits, cards out, in and their switches, a
    # cable pulled, a held key let go; and the wake.
    ASLEEP = ("wait", "card", "insert", "remove", "wake", "suspended")

    def __init__(self):
        self.held = set()
        self.slot = None  # (kind, image) of the card in the opening, which holds one
        self.wp = {"vx": False, "sd": False}
        self.usb = False
        self.connection = None  # the USB_CONNECTION a setting line last chose
        self.hdmi = False
        self.lv = False  # the finder switch at the live view
        self.recording = False  # a MOVIE press may have started a movie
        self.unanswered = False  # a movie recorded since the recovery's questions were last answered
        # The recovery's questions may have come since an `answered` line last saw them
        # answered (ANSWERED_LINE): the fixed-time answers may have come before them.
        self.unseen = False
        # The cards a movie was recorded on whose questions were answered with the card out of
        # the opening (or not yet): they are asked of that card alone, at its next mount, and
        # the card put back asks them over the screen it finds.
        self.movie_cards = set()
        # A movie's questions answered since the last wake: the card's next mount may ask them
        # again (the repair the answer ran could not write: the card took no writes for that
        # mount), so the person answers them at the wake as well. Set by a movie's answers,
        # not by a wake's own.
        self.again = False
        self.rewoke = False  # the questions of a wake that may ask them again are waiting
        # The seconds waited since the last line that makes the camera ask (a movie's stop, a
        # card put in, the cable pulled; ASKED_AFTER_SECONDS), None when there was none since
        # the last wake.
        self.since_asking = None
        self.since_stop = None  # the seconds waited since MOVIE stopped a movie (MOVIE_AGAIN_SECONDS)
        self.since_start = None  # the seconds waited since MOVIE started a movie (MOVIE_START_SECONDS)
        self.start_pulled = False  # the card was pulled while that movie may still have been starting
        self.mounting = False  # a card went in with the camera on, its mount's end not waited for (MOUNTED_LINE)
        self.mount_comes = False  # a card went in with the camera on and stays in: its mount's end comes or came
        self.since_mount = None  # the seconds waited since a card went in with the camera on (MOUNT_SECONDS)
        self.cut = False  # the card was told to cut (crash-after): the camera's power goes with it
        # A line since the last half press or movie key may have put a screen other than the
        # recording screen up (HALF_PRESS).
        self.elsewhere = False
        self.booted = False  # the boot's screen came (or a wake): a card put in now is mounted at once
        self.off = False  # the main switch off, the camera not yet asleep
        self.asleep = False  # suspended, no wake yet
        # A start's marks come once: the resume's after a wake, the shooting screen's after the
        # boot or a wake.
        self.woke = self.started = False
        self.resume_waits = set()  # the wake's marks waited for since it: each comes once a wake
        self.ended = False  # the battery came out
        self.recent = []  # the last lines, as long as the answers

    def refusal(self, line):
        """None when the line may come now; else (kind, why): "orphan" when a shorter scenario
        left it without its cause (a release of a key not pressed and a press of one held, the
        full press outside the half press, a card put into a full opening or taken from an
        empty one, a cable pulled that is not in or plugged twice, PTP/IP with no still-image
        class chosen, a power-off twice, a
        suspend or a wake without a power-off, a wait for a start's mark with no start before
        it, a wait for a wake's mark already waited for since it, a wait for a mount's end with no card
        put in since, a line after the battery came out); "never" when the random user would not write
        it there (anything between the off and the suspend, a key, a cable or the TV while the
        camera sleeps, the USB cable during a movie or with the recovery's questions
        unanswered, the cable or the wait for the recording application's start before the
        screen was seen with no question of the recovery up (`answered`), `answered` with SET or
        an arrow held or during a movie, a write-protect switch slid with a card in, the wait for a mount's end while
        another screen may be up, a movie's stop with the focus hold held, anything
        under a held MOVIE)."""
        w = line.split()
        if not w or w[0].startswith("#"):
            return None
        if self.ended:
            return ("orphan", "after the battery came out")
        if w[0] == "press" and (w[1] in self.held or w[1] == "S2" and "S1" not in self.held):
            return ("orphan", "pressed twice, or the full press without the half press")
        if w[0] == "release" and (w[1] not in self.held or w[1] == "S1" and "S2" in self.held):
            return ("orphan", "released without a press, or the half press under the full press")
        if w[:2] == ["insert", "card"] and self.slot is not None:
            return ("orphan", "a second card in the one opening")
        if w[:2] == ["remove", "card"] and (self.slot is None or self.slot[0] != w[2]):
            return ("orphan", "no such card in")
        if w[0] == "card" and len(w) > 2 and w[2] == "copy" and (self.slot is None or self.slot[0] != w[1]):
            return ("orphan", "a copy of a card not in")
        if w[:2] == ["usb", "plug"] and self.usb or w[:2] == ["usb", "unplug"] and not self.usb:
            return ("orphan", "plugged twice, or nothing plugged")
        if w[:2] == ["hdmi", "plug"] and self.hdmi or w[:2] == ["hdmi", "unplug"] and not self.hdmi:
            return ("orphan", "plugged twice, or nothing plugged")
        # PTP/IP rides on the still-image class: the random user chooses it just before.
        if w[:3] == ["usb", "plug", "ptpip"] and self.connection != "2":
            return ("orphan", "PTP/IP with no still-image class chosen")
        if w[0] == "tv" and not self.hdmi:
            return ("orphan", "no TV on the cable")
        if w[0] == "poweroff" and (self.off or self.asleep):
            return ("orphan", "a power-off twice")
        if w[0] == "suspended" and not (self.off or self.asleep):
            return ("orphan", "a suspend without a power-off")
        if w[0] == "wake" and not (self.off or self.asleep):
            return ("orphan", "a wake without a power-off")
        if w[:2] == ["wait", "mark"] and ("Resume" in line or "App Changed" in line) and not self.woke:
            return ("orphan", "a wait for the resume with no wake before it")
        if w[:2] == ["wait", "mark"] and ("Resume" in line or "App Changed" in line) and line in self.resume_waits:
            # The wake of a shorter scenario's next waits went with its power-off: they would
            # wait for a second resume that never comes.
            return ("orphan", "a second wait for the same mark of one wake")
        if w[:2] == ["wait", "mark"] and "App Start Comp." in line and not self.started:
            return ("orphan", "a wait for a start with no start before it")
        # `mounted` waits for the mount of the card put in last with the camera on (a second wait
        # returns at once): with the card out, or no such line, no mount is coming.
        if w[0] == "mounted" and not self.mount_comes:
            return ("orphan", "a wait for a mount's end with no card put in since")
        # Playback holds the mount's end of a card a movie was recorded on until the recording
        # screen is back: the half press that brings it back comes first (see HALF_PRESS).
        if w[0] == "mounted" and self.mounting and self.elsewhere and not self.cut and not self.usb:
            return ("never", "a wait for a mount's end while a screen other than the recording screen may be up "
                             "(no half press since)")
        if self.off and w[0] != "suspended":
            return ("never", "between the off and the suspend")
        if self.asleep and w[0] not in self.ASLEEP and w[:2] != ["usb", "unplug"] and w[0] != "release":
            return ("never", "while the camera sleeps")
        if self.asleep and w[0] == "wait" and len(w) != 2:
            return ("never", "a wait for the camera's work while it sleeps")
        # The person answers the recovery's questions before the cable goes in (SET or an arrow
        # held since before they came is let go first: a question nobody answers keeps the cable
        # for good).
        if w[:2] == ["usb", "plug"] and (self.recording or self.unanswered):
            return ("never", "the cable during a movie, or with the recovery's questions unanswered")
        if w[:2] == ["usb", "plug"] and self.unseen:
            return ("never", "the cable before the screen was seen with no question of the recovery up "
                             "(no `answered` since they may have come)")
        if w[:2] == ["wait", "mark"] and "App Start Comp." in line and self.unseen:
            return ("never", "a wait for the start before the screen was seen with no question of the recovery up "
                             "(no `answered` since they may have come)")
        # `answered` presses SET itself: not with SET or an arrow held (see LET_GO_TO_ANSWER),
        # nor while a movie records (its close is what it would wait for).
        if w[0] == "answered" and (self.held & set(LET_GO_TO_ANSWER) or self.recording):
            return ("never", "the recovery's questions answered with SET or an arrow held, or during a movie")
        if w[0] == "card" and len(w) > 2 and w[2] == "wp" and self.slot is not None:
            return ("never", "the switch slid with a card in")
        if line == "press MOVIE" and self.mount_pending():
            return ("never", "MOVIE while the card put in may still be mounting (no mount's end waited for)")
        if line == "press MOVIE" and self.screen_unsure():
            return ("never", "MOVIE while a screen other than the recording screen may be up (no half press since)")
        # The stop reads whether a movie records (MOVIE_STOP_LINE), and the press that starts one
        # comes just after the shooting screen was seen at rest (MOVIE_READY_LINE); after the
        # card's cut the camera's power goes with it, and presses are the person's alone.
        if w[0] == "movie" and w[1:2] == ["stop"] and not self.recording:
            return ("orphan", "a movie's stop with no movie started")
        # Capture control keeps the movie key from the recording while the focus hold is held
        # (MOVIE_HELD_BACK): the person lets it go before stopping the movie.
        if w[0] == "movie" and w[1:2] == ["stop"] and self.held & set(MOVIE_HELD_BACK):
            return ("never", "a movie's stop with the focus hold held (the camera takes no MOVIE then)")
        if line == "press MOVIE" and self.recording and not self.cut:
            return ("never", "MOVIE stopping a movie by a count of presses (`movie stop` reads whether one records)")
        if line == "press MOVIE" and self.starts_movie() and not (self.recent[-1:] or [""])[0].startswith("movie ready"):
            return ("never", "MOVIE starting a movie with the shooting screen not seen at rest just before "
                             "(no `movie ready`)")
        if w[0] == "movie" and w[1:2] == ["ready"]:
            if self.recording or not self.lv or self.usb or self.hdmi or self.cut:
                return ("never", "a wait for the shooting screen during a movie, without the live view, with the "
                                 "PC's or the HDMI cable in or after the card's cut")
            if self.unseen:
                return ("never", "a wait for the shooting screen before the screen was seen with no question of "
                                 "the recovery up (no `answered` since they may have come)")
            if self.screen_unsure():
                return ("never", "a wait for the shooting screen while a screen other than the recording screen "
                                 "may be up (no half press since)")
        if line == "press MOVIE" and self.movie_too_soon() is not None:
            if self.mount_too_soon() is not None:
                return ("never", "MOVIE while the card put in may still be mounting")
            return ("never", "MOVIE again while the movie it stopped may still be closing")
        # MOVIE is tapped, never held (a held MOVIE would start a movie under other lines).
        if "MOVIE" in self.held and not (len(w) == 2 and w[0] == "wait" or line == "release MOVIE"):
            return ("never", "MOVIE held")
        return None

    def movie_too_soon(self):
        """The wait a MOVIE press now still needs after the movie's stop (MOVIE_AGAIN_SECONDS)
        and after a card put in with the PC's cable in (MOUNT_SECONDS), None when it may come:
        no movie stopped by the key since the last wake or card pulled and no such card put in
        for that long, or it would start nothing (no live view, no card). The stop of a movie
        recording waits for the camera itself (MOVIE_STOP_LINE)."""
        if self.recording or not self.lv or self.slot is None:
            return None
        rests = [r for r in (self.mount_too_soon(),
                             None if self.since_stop is None else MOVIE_AGAIN_SECONDS - self.since_stop)
                 if r is not None and r > 1e-9]
        return math.ceil(round(max(rests) * 100, 6)) / 100 if rests else None

    def starts_movie(self):
        """Whether a MOVIE press now starts a movie as the person counts (the live view, a card
        in, none recording), where the shooting screen is the camera's own: not under the PC's
        cable, whose screen takes the keys, nor under the HDMI cable, where a TV may keep
        playback up whatever the keys, nor after the card's cut. There a press is counted as a
        movie that may have started, and `movie stop` reads whether one did."""
        return (self.lv and self.slot is not None and not self.recording and not self.usb and not self.hdmi and
                not self.cut)

    def mount_too_soon(self):
        """The seconds a card put in may still be mounting with the PC's cable in
        (MOUNT_SECONDS), None when none."""
        if self.since_mount is None or self.recording or not self.usb:
            return None
        rest = MOUNT_SECONDS - self.since_mount
        return rest if rest > 1e-9 else None

    def mount_pending(self):
        """Whether a MOVIE press now needs the mount's end waited for first (MOUNTED_LINE): a
        card went in with the camera on and no `mounted` line came since, and the press would
        start a movie (none records, the live view, a card in). Not with the PC's cable in (the
        card is the PC's: the camera mounts it once the cable gives it back, and the wait after
        that sees that mount's end), nor after the card's cut: the camera's power goes with it,
        and only its own work goes on until the battery is out."""
        return (self.mounting and not self.cut and not self.usb and not self.recording and self.lv and
                self.slot is not None)

    def screen_unsure(self):
        """Whether a MOVIE press now needs the half press first (HALF_PRESS): a line since the
        last one or the last movie key may have put another screen up, and the press would start
        a movie. Not while the recovery's questions may be up (a half press is no answer), with
        the PC's cable in or after the card's cut (see mount_pending)."""
        return (self.elsewhere and not self.unanswered and not self.cut and not self.usb and not self.recording and
                self.lv and self.slot is not None)

    def starting(self):
        """Whether the movie MOVIE last started may still be in its start (MOVIE_START_SECONDS)."""
        return self.since_start is not None and self.since_start < MOVIE_START_SECONDS - 1e-9

    def asking(self):
        """A line after which the camera may ask the recovery's questions (ASKED_AFTER_SECONDS)."""
        self.since_asking = 0.0

    def answerable(self):
        """Whether a question a line made the camera ask can be on the screen by now."""
        if self.since_asking is None:
            return True
        own = sum(float(a.split()[1]) for a in self.ANSWERS if a.startswith("wait "))
        return self.since_asking - own >= ASKED_AFTER_SECONDS - 1e-9

    def take(self, line):
        """The line's effect on the person's and the world's state."""
        w = line.split()
        if not w or w[0].startswith("#"):
            return
        # Answers given with an arrow held are not the person's (see LET_GO_TO_ANSWER), nor
        # those given while a movie records (nothing is asked before its end) or sooner than the
        # question can come after the line that makes the camera ask.
        answered = (self.recent[1 - len(self.ANSWERS):] + [line] == self.ANSWERS and
                    not self.held & set(LET_GO_TO_ANSWER) - {"ENTER"} and not self.recording and
                    self.answerable())
        if len(w) == 2 and w[0] == "wait" and self.since_asking is not None:
            self.since_asking += float(w[1])
        if len(w) == 2 and w[0] == "wait" and self.since_stop is not None:
            self.since_stop += float(w[1])
        if len(w) == 2 and w[0] == "wait" and self.since_mount is not None:
            self.since_mount += float(w[1])
        if len(w) == 2 and w[0] == "wait" and self.since_start is not None:
            self.since_start += float(w[1])
        self.recent = (self.recent + [line])[-len(self.ANSWERS):]
        if w[0] == "press":
            self.held.add(w[1])
            if w[1] in BUTTONS and w[1] != "MOVIE":
                self.elsewhere = True
            # With no card in the opening MOVIE starts nothing (there is nowhere to record):
            # the press after a card went in starts the movie, not stops one.
            if w[1] == "MOVIE" and self.lv and (self.recording or self.slot is not None):
                self.recording = not self.recording
                self.unanswered = self.unanswered or self.recording
                if self.recording and self.slot is not None:
                    self.movie_cards.add(self.slot[1])
                self.elsewhere = False
                self.since_start = 0.0 if self.recording else None
                self.start_pulled = False
                if not self.recording:
                    self.asking()
                    self.since_stop = 0.0
        elif w[0] == "release":
            self.held.discard(w[1])
            if w[1] == "S1":
                self.elsewhere = False
            if answered:
                self.again = self.unanswered and not self.rewoke
                self.unanswered = self.rewoke = False
                if self.slot is not None:
                    self.movie_cards.discard(self.slot[1])
        elif w[:2] == ["insert", "card"]:
            self.slot = (w[2], w[3])
            # The movie whose start outlived its card's pull records on the card put in.
            if self.start_pulled and self.starting() and not (self.off or self.asleep):
                self.recording = True
                self.movie_cards.add(w[3])
            self.start_pulled = False
            self.unanswered = self.unanswered or w[3] in self.movie_cards
            self.asking()
            # The boot's card and one put in while the camera sleeps are mounted as it starts.
            self.mounting = self.mount_comes = self.booted and not (self.off or self.asleep)
            self.since_mount = 0.0 if self.mounting else None
        elif w[0] == "card" and len(w) > 3 and w[2] == "new":
            self.movie_cards.discard(w[3])
        elif w[:2] == ["remove", "card"]:
            # A card pulled out ends its movie as the movie key would (its questions wait for
            # its return): the next MOVIE starts one. A card whose questions were answered may
            # ask them again at its next mount (`again`: the repair the answer ran took none of
            # its writes), and that mount is the card's return when it comes back before a wake.
            if self.again and self.slot is not None:
                self.movie_cards.add(self.slot[1])
            self.slot = None
            # Pulled while the movie may still start, it may go on with a card put back
            # (MOVIE_START_SECONDS).
            self.start_pulled = self.recording and self.starting()
            self.recording = False
            self.since_stop = self.since_mount = None
            self.mounting = self.mount_comes = False
        elif w[0] == "card" and len(w) > 3 and w[2] == "wp":
            self.wp[w[1]] = w[3] == "on"
        elif w[:2] == ["usb", "plug"] or w[:2] == ["usb", "unplug"]:
            self.usb = w[1] == "plug"
            self.elsewhere = True
            # The card the PC's cable gave back is mounted again, and a card whose questions
            # may come again (`again`) asks them then.
            if w[1] == "unplug" and self.again and self.slot is not None:
                self.unanswered = True
                self.asking()
        elif w[:2] == ["hdmi", "plug"] or w[:2] == ["hdmi", "unplug"]:
            self.hdmi = w[1] == "plug"
            self.elsewhere = True
        elif w[0] == "tv":
            self.elsewhere = True  # the TV's remote keys reach playback
        elif w[:2] == ["setting", "USB_CONNECTION"] and len(w) > 2:
            self.connection = w[2]
        elif w[:2] == ["dial", "LV_OVF_Change"]:
            self.lv = w[2] == "off"
        elif w[0] == "poweroff":
            self.off, self.recording = True, False
            self.since_start, self.start_pulled = None, False
            self.woke = self.started = False
            self.mounting = self.mount_comes = False
            self.since_mount = None
        elif w[0] == "suspended" and self.off:
            self.off, self.asleep = False, True
        elif w[0] == "wake":
            self.off = self.asleep = False
            self.since_asking = self.since_stop = None
            self.woke = self.started = self.booted = True
            self.elsewhere = self.hdmi  # with a TV on the cable the camera wakes to playback on it
            self.resume_waits = set()
            if self.again:
                self.rewoke = not self.unanswered
                self.unanswered, self.again = True, False
        elif w[:2] == ["wait", "mark"] and ("Resume" in line or "App Changed" in line):
            self.resume_waits.add(line)
        elif w[:2] == ["wait", "mark"] and "drawsrv" in line:
            self.started = self.booted = True
        elif w[:2] == ["wait", "mark"] and "App Start Comp." in line:
            self.woke = self.started = False
        elif w[0] == "mounted":
            self.mounting = False
        elif w[:2] == ["movie", "stop"]:
            # No movie records after it: stopped by its MOVIE, or none came to stop.
            self.recording = self.elsewhere = self.start_pulled = False
            self.since_start = None
            self.asking()
            self.since_stop = 0.0
        elif w[0] == "answered":
            # Whatever was asked is answered now, as by the two SETs (a card whose questions
            # were answered may ask them again at its next mount: `again`).
            if self.unanswered:
                self.again = not self.rewoke
                self.unanswered = self.rewoke = False
                if self.slot is not None:
                    self.movie_cards.discard(self.slot[1])
            self.unseen = False
        elif w[0] == "card" and len(w) > 2 and w[2] == "crash-after":
            self.cut = True
        elif w[0] == "end":
            self.ended = True
        self.unseen = self.unseen or self.unanswered


def never_written(lines):
    """The first line the random user would not have written where it stands ("line N: LINE:
    why"), or None when it could have written them all."""
    world = World()
    for i, line in enumerate(lines, 1):
        why = world.refusal(line)
        if why is not None:
            return f"line {i}: {line}: {why[1]}"
        world.take(line)
    return None


def wait_seconds(rng, low=0.01, high=10.0):
    """A wait from 10 ms to 10 s, most of them short: log-uniform."""
    return round(math.exp(rng.uniform(math.log(low), math.log(high))), 2)


class User:
    """The scenario's lines, each chosen from what the person and the world have done so far
    (its World, which every line written updates), so that every line is one they could cause:
    one card in the opening at a time, a cable plugged before it is pulled, the full press
    only under the half press, a wake only after a power-off."""

    def __init__(self, seed, profile):
        self.rng = random.Random(f"monkey:{seed}:{profile}")
        self.profile = profile
        self.lines = []
        self.world = World()
        self.pc_kind = self.rng.choice(["vx", "sd"])
        self.pc_used = False
        self.snapshots = 0
        self.count = 0
        self.ended = False

    def emit(self, *lines):
        for line in lines:
            self.world.take(line)
        self.lines.extend(lines)
        self.count += len(lines)

    def gap(self, p=0.7):
        if self.rng.random() < p:
            self.emit(f"wait {wait_seconds(self.rng, 0.05, 2.0):.2f}")

    def pick(self, table):
        keys = sorted(table)
        return self.rng.choices(keys, weights=[table[k] for k in keys])[0]

    def key_table(self):
        table = dict(BUTTONS)
        table.update(KEY_BIAS.get(self.profile, {}))
        return table

    def prologue(self):
        self.emit("card vx new card.img 256", "insert card vx card.img", 'wait mark "drawsrv" 10', "wait 3")
        if self.profile == "movie":
            self.emit(f"setting MOVIE_TYPE {self.rng.choice([1, 2])}", "wait 1")

    # -- kinds of line ---------------------------------------------------------------------
    def tap(self, key=None):
        # MOVIE at the live view starts or stops a movie (the world keeps which).
        key = key or self.pick({k: w for k, w in self.key_table().items() if k not in self.world.held})
        if key == "MOVIE" and self.world.recording and not self.world.cut:
            # The hold a tapped stop had is drawn still: a seed's other lines stay the ones they were.
            wait_seconds(self.rng, 0.03, 1.5)
            for held in MOVIE_HELD_BACK:
                if held in self.world.held:
                    self.emit(f"release {held}")
            self.emit(MOVIE_STOP_LINE)
            self.gap()
            return
        # A movie's start: what the recovery may still ask is answered first (a question up
        # keeps the shooting screen away).
        if key == "MOVIE" and self.world.starts_movie():
            self.see_answered()
        # No lines of the budget: a seed's scenario stays the one it was, with the waits in. The
        # half press comes before the wait for the mount's end: playback holds that end of a card
        # a movie was recorded on until the recording screen is back.
        if key == "MOVIE" and self.world.mount_pending() and self.world.elsewhere and not self.world.usb:
            for line in HALF_PRESS:
                self.world.take(line)
                self.lines.append(line)
        if key == "MOVIE" and self.world.mount_pending():
            self.world.take(MOUNTED_LINE)
            self.lines.append(MOUNTED_LINE)
        if key == "MOVIE" and self.world.screen_unsure():
            for line in HALF_PRESS:
                self.world.take(line)
                self.lines.append(line)
        if key == "MOVIE" and (rest := self.world.movie_too_soon()) is not None:
            self.emit(f"wait {rest:.2f}")
        if key == "MOVIE" and self.world.starts_movie():
            self.world.take(MOVIE_READY_LINE)
            self.lines.append(MOVIE_READY_LINE)
        self.emit(f"press {key}", f"wait {wait_seconds(self.rng, 0.03, 1.5):.2f}", f"release {key}")
        self.gap()

    def shutter(self):
        self.emit("press S1", f"wait {wait_seconds(self.rng, 0.05, 1.5):.2f}")
        if self.rng.random() < 0.8:
            self.emit("press S2", f"wait {wait_seconds(self.rng, 0.05, 0.6):.2f}", "release S2",
                      f"wait {wait_seconds(self.rng, 0.02, 0.4):.2f}")
        self.emit("release S1")
        self.gap(0.9)

    def hold(self):
        held = self.world.held
        if held and self.rng.random() < 0.6:
            self.emit(f"release {self.rng.choice(sorted(held))}")
            return
        key = self.pick({k: w for k, w in self.key_table().items() if k not in held and k != "MOVIE"})
        self.emit(f"press {key}")
        self.gap()

    def release_all(self):
        for key in sorted(self.world.held):
            self.emit(f"release {key}")

    def switch(self):
        name = self.pick(SWITCHES)
        if name == "LV_OVF_Change":
            self.emit(f"dial LV_OVF_Change {'on' if self.world.lv else 'off'}")
        else:
            self.emit(f"dial {name} {self.rng.choice(['on', 'off'])}")
        self.gap()

    def movie(self):
        if not self.world.lv:
            self.emit("dial LV_OVF_Change off", f"wait {wait_seconds(self.rng, 0.3, 2.0):.2f}")
        self.tap("MOVIE")
        if self.world.recording and self.rng.random() < 0.7:
            self.emit(f"wait {wait_seconds(self.rng, 1.0, 10.0):.2f}")
            self.tap("MOVIE")

    def setting(self):
        if self.rng.random() < 0.6:
            self.emit(f"setting MOVIE_TYPE {self.rng.choice([1, 2])}", "wait 1")
        else:
            self.emit(f"setting USB_CONNECTION {self.rng.choice([1, 2])}", "wait 1")

    def pull(self):
        if self.world.slot is None:
            return self.insert()
        kind, _ = self.world.slot
        self.emit(f"remove card {kind}")
        self.gap()

    def insert(self, image=None):
        if self.world.slot is not None:
            return self.pull()
        if image is None:
            image = self.rng.choice(sorted(CARDS))
        kind = self.pc_kind if image == PC_CARD else CARDS[image]
        if kind == "sd" and image != PC_CARD and "card sd new sd.img 128" not in self.lines:
            self.emit("card sd new sd.img 128")
        wanted = self.profile == "cards" and self.rng.random() < 0.15
        if wanted != self.world.wp[kind]:
            self.emit(f"card {kind} wp {'on' if wanted else 'off'}")
        if (rest := out_too_short(self.lines)) is not None:
            self.emit(f"wait {rest:.2f}")
        self.emit(f"insert card {kind} {image}")
        self.gap(0.9)

    def swap(self):
        if self.world.slot is not None:
            self.pull()
        self.emit(f"wait {wait_seconds(self.rng, 0.2, 3.0):.2f}")
        self.insert()

    def write_protect(self):
        # The switch sits on the card: a person slides it with the card out.
        if self.world.slot is not None:
            self.pull()
        kind = self.rng.choice(["vx", "sd"])
        self.emit(f"card {kind} wp {'off' if self.world.wp[kind] else 'on'}")

    def pc_card(self):
        self.pc_used = True
        if self.world.slot is not None:
            self.pull()
            self.emit(f"wait {wait_seconds(self.rng, 0.2, 2.0):.2f}")
        self.insert(PC_CARD)

    def cut(self):
        # The card loses its power at its N-th write from now, and so does the camera: the
        # battery comes out a few lines later (nothing the camera writes after the cut can
        # reach the card, as after a real power cut).
        if self.world.slot is None:
            return self.insert()
        kind, _ = self.world.slot
        self.emit(f"card {kind} crash-after {self.rng.randrange(0, 60)}")
        for _ in range(self.rng.randrange(1, 6)):
            self.rng.choice([self.shutter, self.tap, self.movie])()
        self.emit(f"wait {wait_seconds(self.rng, 0.05, 5.0):.2f}", "end")
        self.ended = True

    def asked(self):
        """Whether the recovery's questions may be waiting for their answers."""
        return self.world.unanswered or self.world.again

    def let_go_to_answer(self):
        """The keys held that the person lets go of before answering (LET_GO_TO_ANSWER)."""
        if self.asked():
            for key in LET_GO_TO_ANSWER:
                if key in self.world.held:
                    self.emit(f"release {key}")

    def answers(self, wait):
        """The recovery's two questions answered after `wait` seconds (nothing when no movie was
        recorded since they were last answered and no wake may ask them again, or a key the
        person lets go of to answer is held)."""
        if not self.asked() or self.world.held & set(LET_GO_TO_ANSWER):
            return ()
        return (f"wait {wait}", *World.ANSWERS)

    def see_answered(self):
        """The screen read before a line that needs the recovery's questions answered (the
        cable, the wait for the recording application's start): what is still up is answered
        there (ANSWERED_LINE; no line of the budget, so that a seed's scenario stays the one it
        was with the line in), SET and the arrows let go first."""
        if not self.world.unseen:
            return
        for key in LET_GO_TO_ANSWER:
            if key in self.world.held:
                self.emit(f"release {key}")
        self.world.take(ANSWERED_LINE)
        self.lines.append(ANSWERED_LINE)

    def usb_line(self):
        if self.world.usb:
            self.emit("usb unplug")
            self.gap()
            return
        if self.world.recording:
            return self.tap("MOVIE")
        # A movie the card cut (a write it refused) is asked about at once, over the movie
        # screen, and the camera starts the cable's function once the question is answered
        # (the recovery's screen keeps the cable for its end): the person answers first. The
        # repair the answers start (a pulled MP4 movie's card put back) ends on a screen with
        # its OK ("Database rebuilt."), which keeps the cable as well: the person answers it
        # too, once the repair had the time it takes (nothing asked: SET changes nothing).
        if self.world.unanswered:
            self.let_go_to_answer()
            answers = self.answers(2)
            self.emit(*answers, "wait 3", *(ANSWER + ("wait 3",) if answers else ()))
        self.see_answered()
        mode = self.rng.choices(["mass", "ptp", "ptpip", "service"], weights=[5, 3, 2, 1])[0]
        if mode == "mass":
            self.emit("setting USB_CONNECTION 1", "wait 1", "usb plug")
        elif mode == "ptp":
            self.emit("setting USB_CONNECTION 2", "wait 1", "usb plug")
        elif mode == "ptpip":
            # Port 0: one the system picks, so that runs at once on one machine (a soak's jobs,
            # another checkout's) never ask for one another's.
            self.emit("setting USB_CONNECTION 2", "wait 1", "usb plug ptpip 0")
        else:
            self.emit("usb plug service 0")
        self.gap()

    def hdmi_line(self):
        if self.world.hdmi:
            self.emit("hdmi unplug")
        else:
            self.emit(f"hdmi plug varied:{self.rng.randrange(1, 6)}")
        self.gap()

    def tv(self):
        if not self.world.hdmi:
            return self.hdmi_line()
        if self.rng.random() < 0.3:
            self.emit(f"tv power {self.rng.choice(['on', 'standby'])}")
        else:
            self.emit(f"tv key {self.rng.choice(['00', '01', '02', '03', '04', '0D', '44', '45', '46'])}")
        self.gap()

    def power(self):
        # A clean power-off: the main switch off, the machine asleep, the card kept as the
        # power-off left it (what nothing-lost compares with), a moment off (a card or a cable
        # may change meanwhile), the switch on again and the camera back.
        self.emit("poweroff", "suspended 60")  # the off ends a movie
        if self.world.slot is not None:
            kind, image = self.world.slot
            self.emit(f"card {kind} copy kept-{image}")
        self.emit(f"wait {wait_seconds(self.rng, 0.1, 5.0):.2f}")
        if self.profile == "cards" and self.rng.random() < 0.3:
            self.swap() if self.rng.random() < 0.5 else self.pull()
        if self.world.usb and self.rng.random() < 0.3:
            self.emit("usb unplug")
        # SET or an arrow held through the off while a movie may be asked about: the person
        # lets it go before the wake (LET_GO_TO_ANSWER; a movie whose stop the card refused is
        # asked about though it was stopped).
        self.let_go_to_answer()
        # A movie the off left open (its card refused a write, say) is asked about at the wake,
        # over the movie screen, before the recording application's start completes: SET
        # answers both questions as at the clean power-on (nothing asked: SET changes nothing).
        # The question comes with the application's change after the resume, which a slow card's
        # mount check can put off by seconds: the person answers what the screen shows.
        # With a TV on the HDMI cable the camera wakes to playback on it: when the cable's report
        # comes while the application boots, playback is the first screen and the recording
        # application's start ("App Start Comp.") never comes; when it comes after, the
        # recording screen hands over to playback. The first screen's change comes either way.
        # The answers can start a repair that outlasts the second one and ends on a screen with
        # its OK ("Database rebuilt."), which keeps the recording application from starting until
        # it is answered: a wake that may ask a movie's questions again (`World.again`) repairs
        # on a card that now takes its writes, and a pulled movie's card put back asks for its
        # repair at the mount, which the off before its answer leaves for the wake's. The person
        # answers that end screen too, once the repair had the time it takes (nothing asked: SET
        # changes nothing).
        answers = self.answers(3)
        if answers:
            answers += ("wait 3", *ANSWER)
        shown = ('wait mark "App Changed" 30',) if answers or self.world.hdmi else ()
        started = () if self.world.hdmi else ('wait mark "App Start Comp." 30',)
        self.emit("wake", 'wait mark "Resume 11" 30', *shown, *answers)
        if started:
            self.see_answered()
        self.emit(*started)
        self.gap(0.9)

    def one(self):
        kind = self.pick(WEIGHTS[self.profile])
        if kind == "tap":
            self.tap()
        elif kind == "shutter":
            self.shutter()
        elif kind == "hold":
            self.hold()
        elif kind == "mode":
            self.emit(f"dial mode {self.rng.choice(MODE_POSITIONS)}")
            self.gap()
        elif kind == "command":
            step = self.rng.choice([-1, 1]) * self.rng.choice([1, 1, 1, 2, 3, 5, 10])
            self.emit(f"dial command {step:+d}")
            self.gap()
        elif kind == "direction":
            self.emit(f"dial direction {self.rng.randrange(0, 4)}")
            self.gap()
        elif kind == "switch":
            self.switch()
        elif kind == "movie":
            self.movie()
        elif kind == "setting":
            self.setting()
        elif kind == "pull":
            self.pull()
        elif kind == "insert":
            self.insert()
        elif kind == "swap":
            self.swap()
        elif kind == "wp":
            self.write_protect()
        elif kind == "pc-card":
            self.pc_card()
        elif kind == "cut":
            self.cut()
        elif kind == "usb":
            self.usb_line()
        elif kind == "hdmi":
            self.hdmi_line()
        elif kind == "tv":
            self.tv()
        elif kind == "power":
            self.power()
        else:
            self.emit(f"wait {wait_seconds(self.rng):.2f}")

    def scenario(self, lines):
        self.prologue()
        while self.count < lines and not self.ended:
            before = self.count
            self.one()
            if self.count // SNAPSHOT_EVERY != before // SNAPSHOT_EVERY and not self.ended:
                self.snapshots += 1
                self.emit(f"snapshot snap-{self.snapshots:03d}.png")
        if not self.ended:
            self.release_all()
            if self.rng.random() < 0.2:
                # The battery taken out: no shut-off.
                self.emit(f"wait {wait_seconds(self.rng, 0.05, 3.0):.2f}", "end")
            else:
                self.emit("wait 1", "poweroff", "suspended 60")
        return self.lines


def header(seed, profile, faults, invariant=None, what=None, date=None):
    date = date or datetime.date.today().isoformat()
    lines = [f"# found: {date} seed {seed} profile {profile} faults {faults or 'none'}"]
    if invariant:
        lines.append(f"# invariant: {invariant}")
    if what:
        # One line: a problem quoted from a reader's output may span several (ffprobe names the
        # file on a line of its own), and a line after the header's is read as a scenario line.
        lines.append(f"# what: {' '.join(what.split())}")
    return lines


def generate(seed, lines, profile):
    """The scenario of a seed: its lines (the pc card's line first when the run uses one)."""
    user = User(seed, profile)
    body = user.scenario(lines)
    pre = [PC_CARD_LINE + f"{PC_CARD} {user.pc_kind} 64"] if user.pc_used else []
    return pre + body


# ---- running the camera --------------------------------------------------------------------

class Failure(Exception):
    pass


def parse_header(text):
    """seed, profile, faults, invariant of a kept scenario (None where the header has none)."""
    info = {"seed": None, "profile": None, "faults": None, "invariant": None, "what": None}
    for line in text.splitlines():
        m = re.match(r"#\s*found:\s*(\S+)\s+seed\s+(\S+)\s+profile\s+(\S+)\s+faults\s+(\S+)", line)
        if m:
            info["seed"] = None if m.group(2) == "NONE" else m.group(2)
            info["profile"] = m.group(3)
            info["faults"] = None if m.group(4) == "none" else m.group(4)
        m = re.match(r"#\s*invariant:\s*(\S+)", line)
        if m:
            info["invariant"] = m.group(1)
        m = re.match(r"#\s*what:\s*(.*)", line)
        if m:
            info["what"] = m.group(1).strip()
    return info


def planned_seconds(lines):
    total = 0.0
    for line in lines:
        w = line.split()
        if len(w) == 2 and w[0] == "wait":
            total += float(w[1])
        elif w[:1] == ["wait"] and len(w) == 4:
            total += 2.0  # a mark wait: usually over in a moment
        elif w[:1] == ["suspended"] or w[:1] == ["wake"] or w[:1] == ["mounted"]:
            total += 2.0
        elif w[:1] == ["answered"]:
            total += 4.0  # the questions answered, then the screen's 2 s unchanged
        elif w[:2] == ["usb", "plug"]:
            total += 2.0
    return total


def make_pc_card(path, megabytes, seed):
    """A card as a computer prepares one: its own FAT volume, folders and files, and pictures
    that carry no camera's names."""
    subprocess.run(["truncate", "-s", f"{megabytes}M", path], check=True)
    subprocess.run(["/sbin/mkfs.fat", "-F", "32" if megabytes >= 64 else "16", "-n", "PHOTOS", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    work = os.path.dirname(path)
    ppm = os.path.join(work, "pc.ppm")
    rng = random.Random(f"pc:{seed}")
    w, h = 160, 120
    pixels = bytearray()
    base = [rng.randrange(256) for _ in range(3)]
    for y in range(h):
        for x in range(w):
            pixels += bytes(((base[0] + x) & 255, (base[1] + y) & 255, (base[2] + x + y) & 255))
    with open(ppm, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(pixels))
    jpg = os.path.join(work, "pc.jpg")
    subprocess.run(["cjpeg", "-quality", "85", "-outfile", jpg, ppm], check=True)
    notes = os.path.join(work, "notes.txt")
    with open(notes, "w") as out:
        out.write("holiday pictures\n")
    img = f"{path}@@0"
    for folder in ["::/DCIM", "::/DCIM/100PHOTO", "::/DCIM/101TRIP", "::/MISC", "::/Documents"]:
        subprocess.run(["mmd", "-i", img, folder], check=True, env=mtools_env())
    # A number past the camera's own, a name of no camera's, a text beside them.
    number = 40 + rng.randrange(50)
    for target in [f"::/DCIM/100PHOTO/DSC{number:05d}.JPG", "::/DCIM/101TRIP/IMG_0001.JPG",
                   "::/DCIM/100PHOTO/PIC0002.JPG"]:
        subprocess.run(["mcopy", "-i", img, jpg, target], check=True, env=mtools_env())
    subprocess.run(["mcopy", "-i", img, notes, "::/Documents/NOTES.TXT"], check=True, env=mtools_env())
    for f in (ppm, jpg, notes):
        os.unlink(f)


def mtools_env():
    return dict(os.environ, MTOOLS_SKIP_CHECK="1")


STALL_SECONDS = 60  # real seconds without a mark or a line of output: the run hangs (--stall)


def _libc_call(name):
    try:
        call = getattr(ctypes.CDLL(None, use_errno=True), name)
    except (OSError, AttributeError):
        return None
    call.restype = ctypes.c_int
    return call


PERSONALITY = _libc_call("personality")
PRCTL = _libc_call("prctl")
ADDR_NO_RANDOMIZE = 0x0040000
PR_SET_PDEATHSIG = 1


def camera_child(parent):
    """In the camera's process before its exec (`parent` this process's id): it is killed when
    this process ends, however this one ends (a camera left running would go on writing its
    root; one whose parent ended before this call ends at once), and it starts with the
    host's address randomisation off. On virtual time camera_main turns that off itself by
    starting again (its loading and the sanitizers' set-up a second time); started so, it
    finds it off and goes on."""
    if PRCTL is not None:
        PRCTL(ctypes.c_int(PR_SET_PDEATHSIG), ctypes.c_ulong(signal.SIGKILL), ctypes.c_ulong(0), ctypes.c_ulong(0),
              ctypes.c_ulong(0))
        if os.getppid() != parent:
            os._exit(125)
    if PERSONALITY is not None:
        current = PERSONALITY(ctypes.c_ulong(0xFFFFFFFF))
        if current != -1:
            PERSONALITY(ctypes.c_ulong(current | ADDR_NO_RANDOMIZE))


RUNNING = set()  # the cameras running now: ended with the runner, however it is stopped


def end_cameras(*_):
    for proc in list(RUNNING):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except OSError:
            pass
    raise SystemExit(128 + signal.SIGTERM)


def copy_with_holes(source, target):
    """A file copied with its holes left holes, and its times: a camera's RAM, flash and cards
    are files of hundreds of MiB of which a run writes a few, and a plain copy would write
    every byte of them."""
    with open(source, "rb") as f:
        try:
            os.lseek(f.fileno(), 0, os.SEEK_DATA)
        except OSError as e:
            if e.errno != errno.ENXIO:  # no holes known on this file system: every byte
                shutil.copy2(source, target)
                return
    volume_copy(source, 0, target)
    shutil.copystat(source, target)


def keep_folder(folder, keep):
    """Moves a run's folder to `keep`, made with its parents where they are missing (a folder
    there before is replaced). Onto another file system it is copied instead (holes stay
    holes), without what is neither a file, a folder nor a link: the camera's test FIFO, a
    socket (a copy would open the FIFO and wait for a writer, or fail), none of which means
    anything once the run ended."""
    keep = os.path.abspath(keep)
    if os.path.isdir(keep) and not os.path.islink(keep):
        shutil.rmtree(keep)
    os.makedirs(os.path.dirname(keep), exist_ok=True)
    try:
        os.rename(folder, keep)
        return
    except OSError as e:
        if e.errno != errno.EXDEV:
            raise

    def special(where, names):
        return [n for n in names if not stat.S_ISREG(mode := os.lstat(os.path.join(where, n)).st_mode)
                and not stat.S_ISDIR(mode) and not stat.S_ISLNK(mode)]

    shutil.copytree(folder, keep, symlinks=True, ignore=special, copy_function=copy_with_holes)


# The watcher of the runs' folder: a shell in a session of its own that puts a background job
# in its place and ends, so the job is nobody's child (killing this process's tree leaves it
# running). The job reads the pipe on its descriptor 3, which ends when this process (the
# only holder of its write end) has ended, however it ends, then removes the folder.
WATCHER = 'exec 3<&0; { cat <&3 >/dev/null; rm -rf -- "$1"; } &'
RUNS_ROOM = 4 << 30  # bytes: the memory and /dev/shm's room a folder there needs
_runs_folder = None
_watch = None  # the pipe's write end, open as long as this process runs


def memory_available():
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemAvailable:"):
                    return int(line.split()[1]) * 1024
    except (OSError, ValueError, IndexError):
        pass
    return 0


def watch_folder(folder):
    """Whether a watcher removes `folder` once this process has ended (WATCHER)."""
    global _watch
    read_end, write_end = os.pipe()
    try:
        shell = subprocess.run(["/bin/sh", "-c", WATCHER, "camera-folder-watcher", folder], stdin=read_end,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        watched = shell.returncode == 0
    except OSError:
        watched = False
    os.close(read_end)
    if watched:
        _watch = write_end
    else:
        os.close(write_end)
    return watched


def runs_folder():
    """The folder the runs' folders are made in, once a process. A camera writes its simulated
    RAM (a file of its root it maps shared), its cards and its backup store into its root, and
    the outside readers their copies: on a disk's file system each page written first costs a
    block's allocation and its journal, each of the store's syncs a commit. So the runs go in a
    folder of /dev/shm while it and the machine's memory have room for a few runs, removed by
    a watcher once this process has ended, however it ends (each run's own folder goes with
    the run); else, and where no watcher starts, in the temporary folder."""
    global _runs_folder
    if _runs_folder is None:
        _runs_folder = tempfile.gettempdir()
        try:
            shm = os.statvfs("/dev/shm")
            room = shm.f_bavail * shm.f_frsize >= RUNS_ROOM and memory_available() >= RUNS_ROOM
        except OSError:
            room = False
        if room:
            try:
                folder = tempfile.mkdtemp(prefix="camera-monkey-runs-", dir="/dev/shm")
            except OSError:
                folder = None
            if folder is not None and watch_folder(folder):
                _runs_folder = folder
            elif folder is not None:
                os.rmdir(folder)
    return _runs_folder


class Run:
    """One run of a scenario in a root of its own, and what it left."""

    def __init__(self, args, text, seed, faults, keep=None):
        self.args = args
        self.text = text
        self.seed = seed
        self.faults = faults
        self.keep = keep
        self.dir = tempfile.mkdtemp(prefix="camera-test-monkey-", dir=runs_folder())
        self.root = os.path.join(self.dir, "root")
        os.makedirs(os.path.join(self.root, "nv"))
        os.makedirs(os.path.join(self.root, "media"))
        with open(os.path.join(self.root, "nv", "bkup.txt"), "w") as out:
            out.write("\n".join(BKUP_LINES) + "\n")
        self.status = None
        self.elapsed = 0.0
        self.camera_seconds = 0.0
        self.stdout = ""
        self.stderr = ""
        self.timed_out = False
        self.started = False  # the camera ran the scenario (go: it wrote marks)
        self.inserted = []  # images the scenario put into a slot, with their kinds
        self.keep_error = None  # why the folder asked for with --keep does not hold the run

    def close(self):
        try:
            if self.keep:
                try:
                    keep_folder(self.dir, self.keep)
                except OSError as e:
                    self.keep_error = f"cannot keep the run in {self.keep}: {e.strerror or e}"
                    print(f"monkey: {self.keep_error}", file=sys.stderr)
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)

    def camera(self, scenario_text, name, limit, faults):
        script = os.path.join(self.dir, name + ".txt")
        with open(script, "w") as out:
            out.write(scenario_text)
        env = dict(os.environ, CAMERA_ROOT=self.root, CAMERA_SCENARIO=script, CAMERA_TIME="virtual",
                   CAMERA_CODEC_PRESET=os.environ.get("CAMERA_CODEC_PRESET", "ultrafast"))
        env.pop("CAMERA_PANEL", None)
        env.pop("CAMERA_FAULTS", None)
        if faults:
            env["CAMERA_FAULTS"] = faults
        if self.seed is not None:
            env["CAMERA_SEED"] = str(self.seed)
        out_path = os.path.join(self.dir, name + ".out")
        err_path = os.path.join(self.dir, name + ".err")
        marks = os.path.join(self.root, "proc", "sched_clock")
        start = time.monotonic()
        with open(out_path, "w") as out, open(err_path, "w") as err:
            proc = subprocess.Popen([self.args.camera], env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                    start_new_session=True, preexec_fn=functools.partial(camera_child, os.getpid()))
            RUNNING.add(proc)
            timed_out = False
            try:
                status = self.wait_or_stall(proc, start, limit, [out_path, err_path, marks])
                if status is None:
                    os.killpg(proc.pid, signal.SIGKILL)
                    status = proc.wait()
                    timed_out = True
            finally:
                RUNNING.discard(proc)
        elapsed = time.monotonic() - start
        with open(out_path, errors="replace") as f:
            stdout = f.read()
        with open(err_path, errors="replace") as f:
            stderr = f.read()
        return status, timed_out, elapsed, stdout, stderr

    @staticmethod
    def wait_or_stall(proc, start, limit, watched):
        """The camera's status, or None when it ran past its limit or made no progress for
        STALL_SECONDS (its marks and its output stood still: on virtual time a camera that
        works writes them all the time; one that stops and spins, or waits for ever, does not)."""
        last_sizes, last_change = None, time.monotonic()
        while True:
            try:
                return proc.wait(timeout=1)
            except subprocess.TimeoutExpired:
                pass
            now = time.monotonic()
            sizes = []
            for path in watched:
                try:
                    sizes.append(os.path.getsize(path))
                except OSError:
                    sizes.append(-1)
            if sizes != last_sizes:
                last_sizes, last_change = sizes, now
            if now - start > limit or now - last_change > STALL_SECONDS:
                return None

    def go(self):
        lines = self.text.splitlines()
        for line in lines:
            if line.startswith(PC_CARD_LINE):
                name, kind, mib = line[len(PC_CARD_LINE):].split()
                make_pc_card(os.path.join(self.root, "media", name), int(mib), self.seed or 0)
            w = line.split()
            if len(w) == 4 and w[:2] == ["insert", "card"]:
                if (w[3], w[2]) in self.inserted:
                    self.inserted.remove((w[3], w[2]))
                self.inserted.append((w[3], w[2]))
        # The clean power-ons take the card the camera saw last first: the flash's journals are
        # that card's, and a restore they keep for it (a movie its pull cut) has the camera ask
        # for that card before it mounts any other, as a person is asked to put it back.
        self.inserted.reverse()
        limit = 60 + self.args.limit_factor * planned_seconds(lines)
        self.limit = limit
        self.status, self.timed_out, self.elapsed, self.stdout, self.stderr = self.camera(
            self.text, "run", limit, self.faults)
        self.camera_real = self.elapsed
        marks = os.path.join(self.root, "proc", "sched_clock")
        self.camera_seconds = last_mark_seconds(marks)
        # The camera started: it wrote its first marks (a scenario its check refused writes none).
        self.started = os.path.exists(marks) and os.path.getsize(marks) > 0
        # The run's marks, before the clean power-ons write theirs.
        if os.path.exists(marks):
            shutil.copy(marks, os.path.join(self.dir, "run.marks"))
        self.expected = expected_status(lines)

    def check_boots(self):
        """One more clean power-on with each card the run used, so that the camera's own repair
        runs; the run-ends problems of those boots. The repair of a movie a power cut or a pull
        interrupted asks the person first ("Recover the interrupted movie?", then whether to
        recover now): SET answers both as the person who wants the movie would (where nothing
        is asked, SET on the shooting screen changes nothing)."""
        problems = []
        enter = "press ENTER\nwait 0.2\nrelease ENTER\n"
        # The journal of the internal flash keeps an operation of one card open for its
        # restore, and the camera mounts no other card until that card is back and restored
        # ("NOTSAME_MEDIA_ID"), as a person is asked to put it back: each card is powered on
        # once more after the others, so that a card refused behind another card's restore is
        # read after it, and a card whose power-on recovered an interrupted movie (a restore
        # or salvage, the one question its mount asks) is asked at its next mount for the
        # repair that mount left (a pulled MP4 movie's).
        cards = [card for card in self.inserted if os.path.exists(os.path.join(self.root, "media", card[0]))]
        for image, kind in cards + cards:
            text = (f"insert card {kind} {image}\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                    f"wait 3\n{enter}wait 1\n{enter}settled 15\npoweroff\nsuspended 60\n")
            status, timed_out, elapsed, out, err = self.camera(text, "check-" + image, 300, None)
            self.elapsed += elapsed
            if timed_out or status != 0:
                problems.append(f"the clean power-on with {image} ended with status {status}"
                                f"{' (killed at its limit)' if timed_out else ''}: {last_lines(err)}")
            problems += [f"the clean power-on with {image}: {p}" for p in process_problems(out, err)]
        return problems


def expected_status(lines):
    return 0


def last_mark_seconds(path):
    try:
        with open(path, errors="replace") as f:
            last = 0
            for line in f:
                w = line.split(" ", 1)
                if w and w[0].isdigit():
                    last = max(last, int(w[0]))
        return last / 1e6
    except OSError:
        return 0.0


def last_marks(path, n=2):
    try:
        with open(path, errors="replace") as f:
            rows = [r.strip() for r in f if r.strip() and "RL CLR" not in r]
    except OSError:
        return "none"
    return " / ".join(rows[-n:]) or "none"


def last_lines(text, n=3):
    rows = [r for r in text.splitlines() if r.strip() and not r.startswith("sim: fault")]
    return " / ".join(rows[-n:])


SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer|UndefinedBehaviorSanitizer)|"
                       r"runtime error:")
# The console's error lines the screens must never print (the menu walk's rule: every row's
# value and icon rest on labels its scene has, and the scene engine finds what it is asked).
FORBIDDEN_ERR = re.compile(r"\[ERR\]\[APP\](\[MENU\]|\[DLG \]|\[\?\?\?\?\]|qvt_Engine)")


def process_problems(stdout, stderr):
    problems = []
    m = SANITIZER.search(stderr)
    if m:
        at = stderr.find(m.group(0))
        problems.append("sanitizer: " + " ".join(stderr[at:at + 400].split())[:300])
    for line in stdout.splitlines():
        if FORBIDDEN_ERR.search(line):
            problems.append("console: " + line.strip()[:200])
            break
    return problems


# ---- the cards, read by outside readers ----------------------------------------------------

def volume_offset(image):
    with open(image, "rb") as f:
        sector = f.read(512)
    if len(sector) < 512 or sector[510:512] != b"\x55\xaa":
        return None
    if sector[0] in (0xEB, 0xE9) and (b"FAT" in sector[0x36:0x3E] or b"FAT32" in sector[0x52:0x5A] or
                                     sector[3:11] == b"EXFAT   "):
        return 0
    lba = struct.unpack_from("<I", sector, 454)[0]
    return lba * 512 if sector[450] != 0 else None


def volume_copy(image, offset, out):
    """The volume behind the partition table as a file of its own (holes stay holes)."""
    with open(image, "rb") as src, open(out, "wb") as dst:
        end = os.fstat(src.fileno()).st_size
        dst.truncate(end - offset)
        at = offset
        while at < end:
            try:
                data = os.lseek(src.fileno(), at, os.SEEK_DATA)
            except OSError:
                break
            hole = os.lseek(src.fileno(), data, os.SEEK_HOLE)
            src.seek(data)
            dst.seek(data - offset)
            left = hole - data
            while left > 0:
                chunk = src.read(min(left, 1 << 20))
                if not chunk:
                    break
                dst.write(chunk)
                left -= len(chunk)
            at = hole


def sh(command, cwd=None, timeout=300):
    # One thread each for the readers (tesseract, ffmpeg): a soak runs several seeds at a time.
    env = dict(mtools_env(), OMP_THREAD_LIMIT="1")
    try:
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace", timeout=timeout,
                              env=env, stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        return -1, "", "timed out"


class Card:
    """A card image as the outside readers see it: its volume, its files and their copies."""

    def __init__(self, image, work):
        self.image = image
        self.name = os.path.basename(image)
        self.work = work
        self.offset = volume_offset(image)
        self.exfat = False
        self.files = {}  # path (upper case, "/" separated, from the root) -> size
        self.listed = False
        if self.offset is None:
            return
        with open(image, "rb") as f:
            f.seek(self.offset)
            self.exfat = f.read(11)[3:11] == b"EXFAT   "
        self.volume = os.path.join(work, self.name + ".volume")
        volume_copy(image, self.offset, self.volume)
        if not self.exfat:
            self.list()

    def list(self):
        status, out, err = sh(["mdir", "-/", "-a", "-i", self.volume, "::/"])
        if status != 0:
            return
        self.listed = True
        folder = None
        for line in out.splitlines():
            m = re.match(r"Directory for ::(/.*)$", line.strip())
            if m:
                folder = m.group(1).rstrip("/")
                continue
            if folder is None:
                continue
            m = re.match(r"^(\S+)\s+(\S*)\s+([\d ]+?)\s+\d{4}-\d\d-\d\d", line)
            if not m or line.startswith(" ") or "<DIR>" in line:
                continue
            base, ext, size = m.group(1), m.group(2), int(m.group(3).replace(" ", ""))
            # mdir prints "NAME EXT" and, for a long name, the long name at the end.
            tail = line[m.end():].split()
            name = tail[-1] if len(tail) >= 2 else (base + ("." + ext if ext else ""))
            self.files[f"{folder}/{name}".upper()] = size

    def fetch(self, path):
        out = os.path.join(self.work, self.name + "-" + hashlib.sha1(path.encode()).hexdigest()[:10] +
                           os.path.splitext(path)[1].lower())
        if not os.path.exists(out):
            status, _, err = sh(["mcopy", "-n", "-i", self.volume, "::" + path, out])
            if status != 0:
                return None
        return out


def check_card_clean(card):
    if card.offset is None:
        return [f"{card.name}: no FAT or exFAT volume found"]
    tool = "/sbin/fsck.exfat" if card.exfat else "/sbin/fsck.fat"
    status, out, err = sh([tool, "-n", card.volume])
    if status != 0:
        text = " / ".join(r.strip() for r in (out + err).splitlines() if r.strip() and not r.startswith("fsck."))
        return [f"{card.name}: {os.path.basename(tool)} -n: status {status}: {text[:400]}"]
    return []


def check_stills(card):
    problems = []
    for path in sorted(card.files):
        base = path.rsplit("/", 1)[-1]
        if not (path.startswith("/DCIM/") and base.startswith("DSC") and base.endswith(".JPG")):
            continue
        if card.files[path] == 0:
            continue  # no-empty-file's
        local = card.fetch(path)
        if local is None:
            problems.append(f"{card.name}: {path}: cannot be copied off the card")
            continue
        status, out, err = sh(["exiftool", "-validate", "-warning", "-a", local])
        summary = re.search(r"Validate\s*:\s*(.*)", out)
        if status != 0 or summary is None or "Error" in summary.group(1):
            problems.append(f"{card.name}: {path}: exiftool -validate: {(summary.group(1) if summary else err)[:200]}")
            continue
        status, out, err = sh(["djpeg", "-outfile", "/dev/null", local])
        if status != 0 or err.strip():
            problems.append(f"{card.name}: {path}: djpeg: {err.strip()[:200] or status}")
    return problems


def check_movies(card):
    problems = []
    for path in sorted(card.files):
        if not path.endswith(".MP4") or card.files[path] == 0:
            continue
        local = card.fetch(path)
        if local is None:
            problems.append(f"{card.name}: {path}: cannot be copied off the card")
            continue
        status, out, err = sh(["ffprobe", "-v", "error", local])
        if status != 0 or err.strip():
            problems.append(f"{card.name}: {path}: ffprobe: {err.strip()[:200] or status}")
            continue
        status, out, err = sh(["ffmpeg", "-v", "error", "-threads", "1", "-i", local, "-f", "null", "-"])
        if status != 0 or err.strip():
            problems.append(f"{card.name}: {path}: ffmpeg decode: {err.strip()[:200] or status}")
    problems += check_avchd(card)
    return problems


def bdcheck(kind, path):
    status, out, err = sh([sys.executable, BDCHECK, kind, path])
    if status != 0:
        return None, (out + err).strip()[:200]
    return json.loads(out), None


# A Vexa Card keeps its AVCHD tree at its root, an SD card under /PRIVATE.
AVCHD_ROOTS = ("/AVCHD", "/PRIVATE/AVCHD")


def check_avchd(card):
    return [problem for root in AVCHD_ROOTS for problem in check_avchd_tree(card, root)]


def check_avchd_tree(card, root):
    streams = {p for p in card.files if p.startswith(f"{root}/BDMV/STREAM/") and p.endswith(".MTS")}
    clips = {p for p in card.files if p.startswith(f"{root}/BDMV/CLIPINF/") and p.endswith(".CPI")}
    lists = {p for p in card.files if p.startswith(f"{root}/BDMV/PLAYLIST/") and p.endswith(".MPL")}
    if not streams and not clips and not lists:
        return []
    problems = []
    tree = os.path.join(card.work, card.name + "-bd" + root.replace("/", "-"), "BDMV")
    for sub in ("PLAYLIST", "CLIPINF", "STREAM"):
        os.makedirs(os.path.join(tree, sub), exist_ok=True)
    names = {f"{root}/BDMV/INDEX.BDM": "index.bdmv", f"{root}/BDMV/MOVIEOBJ.BDM": "MovieObject.bdmv"}
    for path, name in names.items():
        if path not in card.files:
            problems.append(f"{card.name}: AVCHD: {path} missing beside {len(streams)} streams")
            continue
        local = card.fetch(path)
        if local:
            shutil.copy(local, os.path.join(tree, name))
    for stream in sorted(streams):
        number = stream.rsplit("/", 1)[-1][:5]
        clip = f"{root}/BDMV/CLIPINF/{number}.CPI"
        if clip not in clips:
            problems.append(f"{card.name}: AVCHD: {stream} has no clip information {clip}")
            continue
        info, why = bdcheck("clpi", card.fetch(clip))
        if info is None:
            problems.append(f"{card.name}: AVCHD: {clip}: {why}")
            continue
        size = card.files[stream]
        if info["src_packets"] * 192 != size:
            problems.append(f"{card.name}: AVCHD: {clip} gives {info['src_packets']} packets "
                            f"({info['src_packets'] * 192} bytes), {stream} holds {size} bytes")
        shutil.copy(card.fetch(clip), os.path.join(tree, "CLIPINF", number + ".clpi"))
        local = card.fetch(stream)
        if local:
            os.link(local, os.path.join(tree, "STREAM", number + ".m2ts")) if not os.path.exists(
                os.path.join(tree, "STREAM", number + ".m2ts")) else None
    for clip in sorted(clips):
        number = clip.rsplit("/", 1)[-1][:5]
        if f"{root}/BDMV/STREAM/{number}.MTS" not in streams:
            problems.append(f"{card.name}: AVCHD: {clip} has no stream")
    for playlist in sorted(lists):
        info, why = bdcheck("mpls", card.fetch(playlist))
        if info is None:
            problems.append(f"{card.name}: AVCHD: {playlist}: {why}")
            continue
        shutil.copy(card.fetch(playlist), os.path.join(tree, "PLAYLIST", playlist.rsplit("/", 1)[-1][:5] + ".mpls"))
        for item in info["play_list"]["play_items"]:
            stream = f"{root}/BDMV/STREAM/{item['clip']}.MTS"
            if stream not in streams:
                problems.append(f"{card.name}: AVCHD: {playlist} plays {item['clip']}, which the card lacks")
                continue
            # The chapter as long as its stream: the play item's span against the stream's.
            status, out, err = sh(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                   "default=nw=1:nk=1", card.fetch(stream)])
            try:
                stream_seconds = float(out.strip())
            except ValueError:
                problems.append(f"{card.name}: AVCHD: {stream}: ffprobe reads no duration: {err.strip()[:120]}")
                continue
            item_seconds = (item["out_time"] - item["in_time"]) / 45000.0
            if abs(item_seconds - stream_seconds) > 1.0:
                problems.append(f"{card.name}: AVCHD: {playlist} gives {item['clip']} {item_seconds:.2f} s, "
                                f"its stream lasts {stream_seconds:.2f} s")
    if not problems and os.path.exists(os.path.join(tree, "index.bdmv")):
        status, out, err = sh(["bd_info", os.path.dirname(tree)])
        if status != 0:
            problems.append(f"{card.name}: AVCHD: bd_info: status {status}: {(err or out).strip()[:200]}")
    return problems


def check_empty(card):
    # No file the camera keeps is empty (its index files, pictures, movies, databases): a file
    # left with no bytes is one whose writing was cut and never mended.
    return [f"{card.name}: {path} is listed with 0 bytes" for path, size in sorted(card.files.items()) if size == 0]


def user_files(files):
    streams = tuple(root + "/BDMV/STREAM/" for root in AVCHD_ROOTS)
    return {p for p in files
            if (p.startswith("/DCIM/") and p.endswith(".JPG")) or (p.startswith("/MP_ROOT/") and p.endswith(".MP4"))
            or (p.startswith(streams) and p.endswith(".MTS"))}


def check_index(card, avidx):
    inp = "/AVF_INFO/AVIN0001.INP"
    if inp not in card.files:
        return []
    local = card.fetch(inp)
    status, out, err = sh([avidx, "dump", local])
    if status != 0:
        return [f"{card.name}: avidx dump {inp}: {err.strip()[:200]}"]
    entries = re.findall(r"^entry (\d+) kind=(\d+) parent=(\d+) ", out, re.M)
    playlists = [p for p in card.files if p.startswith(tuple(r + "PLAYLIST/" for r in AVCHD_BDMV)) and p.endswith(".MPL")]
    played = sum(1 for p in playlists if play_items(card.fetch(p)) != 0)
    return index_problems(card.name, [kind for _, kind, _ in entries], card.files, played)


# The BDMV folders of the two AVCHD roots (a Vexa Card's, an SD card's).
AVCHD_BDMV = tuple(root + "/BDMV/" for root in AVCHD_ROOTS)


def play_items(path):
    """The play items of an AVCHD play-list file (MPLS: the play list's place at byte 8, its
    count of items 6 bytes into it); None when it cannot be read as one."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        at = struct.unpack_from(">I", data, 8)[0]
        return struct.unpack_from(">H", data, at + 6)[0] if data[:4] == b"MPLS" else None
    except (OSError, TypeError, struct.error):
        return None


def index_problems(name, kinds, files, playlists):
    """What the index's entries (their kinds) leave out of the card's files, or list beyond them.
    A still and an MP4 movie are a content each (entry kind 17); the AVCHD tree is a content
    per play-list file that plays something (`playlists` of them: a tree made for a first movie
    that never came has an empty one), whose clips (kind 18) are its streams: the movies of one
    play list are one content of as many clips."""
    contents = sum(1 for kind in kinds if kind == "17")
    clips = sum(1 for kind in kinds if kind == "18")
    listed = user_files(files)
    stills = sum(1 for p in listed if p.startswith("/DCIM/") and p.rsplit("/", 1)[-1].startswith("DSC"))
    mp4 = sum(1 for p in listed if p.startswith("/MP_ROOT/"))
    streams = sum(1 for p in listed if p.startswith(AVCHD_BDMV))
    problems = []
    if contents != stills + mp4 + playlists:
        problems.append(f"{name}: the AV index lists {contents} contents, the card holds {stills} stills, {mp4} MP4 "
                        f"movies and {playlists} AVCHD play lists")
    if clips != streams:
        problems.append(f"{name}: the AV index lists {clips} AVCHD clips, the card holds {streams} AVCHD streams")
    return problems


def check_nothing_lost(card, kept, erased):
    if kept is None or not kept.listed or not card.listed:
        return []
    # A file that was empty at the clean power-off held no picture or movie: a recording whose
    # writes the card refused, or one cut before its first picture reached the card, leaves
    # one, and the next mount's repair or restore removes it.
    lost = sorted(p for p in user_files(kept.files) - set(card.files) if kept.files[p] != 0)
    if not lost or erased:
        return []
    return [f"{card.name}: lost since the last clean power-off: {', '.join(lost[:5])}"
            f"{' and %d more' % (len(lost) - 5) if len(lost) > 5 else ''}"]


def read_png(path):
    """An 8-bit RGB PNG as (width, height, rows of bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack_from(">II", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    return width, height, zlib.decompress(idat)


# The text tesseract read from each snapshot, by a digest of the picture's bytes: the screens
# a process meets again (the shooting screen, a menu's page, in run after run of a list of
# seeds or of a shrink) are read once.
SCREEN_TEXTS = {}


def screen_texts(pictures, folder):
    """The text tesseract reads from each picture ({digest: path} -> {digest: text}). Those not
    read before are read by one run of tesseract over a list of them (written in `folder` for
    the while), which reads each page as a run of its own would and puts a form feed between
    the pages; where that run fails or its pages do not match the list, each picture is read
    by a run of its own. Only a read that ended well is kept for later."""
    new = [(digest, path) for digest, path in pictures.items() if digest not in SCREEN_TEXTS]
    texts = {}
    if len(new) > 1:
        listing = os.path.join(folder, ".screens.txt")
        try:
            with open(listing, "w") as out:
                out.write("".join(path + "\n" for _, path in new))
            status, out, err = sh(["tesseract", listing, "stdout", "--psm", "11"], timeout=60 * len(new))
        finally:
            if os.path.exists(listing):
                os.unlink(listing)
        pages = out.split("\f")
        if status == 0 and len(pages) == len(new):
            for (digest, _), text in zip(new, pages):
                SCREEN_TEXTS[digest] = text
    for digest, path in new:
        if digest not in SCREEN_TEXTS:
            status, out, err = sh(["tesseract", path, "stdout", "--psm", "11"], timeout=60)
            if status == 0:
                SCREEN_TEXTS[digest] = out
            texts[digest] = out
    return {digest: SCREEN_TEXTS.get(digest, texts.get(digest, "")) for digest in pictures}


def check_screens(root):
    problems = []
    if shutil.which("tesseract") is None:
        return ["tesseract is not installed (scripts/setup.sh installs it)"]
    first = {}  # digest -> the first snapshot that shows it
    for name in sorted(os.listdir(root)):
        if not re.match(r"snap-\d+\.png$", name):
            continue
        with open(os.path.join(root, name), "rb") as f:
            first.setdefault(hashlib.sha1(f.read()).hexdigest(), name)
    texts = screen_texts({digest: os.path.join(root, name) for digest, name in first.items()}, root)
    for digest, name in sorted(first.items(), key=lambda item: item[1]):
        text = " ".join(texts[digest].split())
        if re.search(r"STR\s*ID|\[!", text, re.I):
            problems.append(f"{name} shows a missing text: \"{text[:160]}\"")
        elif re.search(r"%[0-9]*[sdux]\b|\{[0-9]\}", text):
            problems.append(f"{name} shows an unfilled placeholder: \"{text[:160]}\"")
    return problems


def erase_after_keep(lines, image):
    """Whether a person may have erased files of `image` after its last kept copy: a DEL or a
    MENU press (the erase dialog, the format) while that card was in."""
    kept_at = None
    for i, line in enumerate(lines):
        w = line.split()
        if len(w) == 4 and w[0] == "card" and w[2] == "copy" and w[3] == f"kept-{image}":
            kept_at = i
    if kept_at is None:
        return False
    inside = None
    for line in lines[:kept_at]:
        w = line.split()
        if w[:2] == ["insert", "card"]:
            inside = w[3]
        elif w[:2] == ["remove", "card"]:
            inside = None
    for line in lines[kept_at:]:
        w = line.split()
        if w[:2] == ["insert", "card"]:
            inside = w[3]
        elif w[:2] == ["remove", "card"]:
            inside = None
        elif w[:1] == ["press"] and w[1].lower() in ("del", "menu") and inside == image:
            return True
    return False


def check_run(args, text, seed, faults, only=None, keep=None):
    """Runs the scenario and checks the invariants (`only`: that one, and run-ends). Returns
    (results, run): results maps each invariant checked to its problems (empty: held)."""
    run = Run(args, text, seed, faults, keep)
    results = {}
    try:
        run.go()
        lines = text.splitlines()
        ends = []
        if run.timed_out:
            ends.append(f"the run did not end (killed after {run.camera_real:.0f} s; its limit {run.limit:.0f} s, or "
                        f"{STALL_SECONDS} s without a mark or output): the last marks: "
                        f"{last_marks(os.path.join(run.dir, 'run.marks'))}: {last_lines(run.stderr)}")
        elif run.status != run.expected:
            ends.append(f"status {run.status} (the last line gives {run.expected}): {last_lines(run.stderr)}")
        ends += process_problems(run.stdout, run.stderr)
        wanted = INVARIANTS if only is None else ["run-ends", only]
        if run.status is not None and not run.timed_out and run.status != 0 and only not in (None, "run-ends"):
            pass
        if any(i != "run-ends" for i in wanted):
            ends += run.check_boots()
        results["run-ends"] = ends
        if "screens-clean" in wanted:
            results["screens-clean"] = check_screens(run.root)
        card_checks = [i for i in wanted if i not in ("run-ends", "screens-clean")]
        if card_checks:
            for i in card_checks:
                results[i] = []
            work = os.path.join(run.dir, "read")
            os.makedirs(work)
            for image, kind in run.inserted:
                path = os.path.join(run.root, "media", image)
                if not os.path.exists(path):
                    continue
                card = Card(path, work)
                if "card-clean" in results:
                    results["card-clean"] += check_card_clean(card)
                if card.offset is None or card.exfat:
                    continue
                if "stills-read" in results:
                    results["stills-read"] += check_stills(card)
                if "movies-read" in results:
                    results["movies-read"] += check_movies(card)
                if "no-empty-file" in results:
                    results["no-empty-file"] += check_empty(card)
                if "index-matches" in results:
                    results["index-matches"] += check_index(card, args.avidx)
                if "nothing-lost" in results:
                    kept_path = os.path.join(run.root, "media", "kept-" + image)
                    kept = Card(kept_path, work) if os.path.exists(kept_path) else None
                    results["nothing-lost"] += check_nothing_lost(card, kept, erase_after_keep(lines, image))
    finally:
        run.close()
    return results, run


def broken(results):
    return [i for i in INVARIANTS if results.get(i)]


# ---- shrinking ------------------------------------------------------------------------------

def signature(results, invariant):
    """What a failure must keep while it shrinks: its invariant, and for a run that did not end
    as its last line says, how it ended (a wait that ran out, a line that failed, a hang)."""
    problems = results.get(invariant) or []
    if not problems:
        return None
    if invariant != "run-ends":
        return invariant
    first = problems[0]
    for key in ("did not end", "status 3", "status 2", "status 4", "status 1", "sanitizer", "console",
                "clean power-on"):
        if key in first:
            # A wait for a mark keeps the mark it waited for: a shorter scenario that waits in
            # vain for another (a resume's mark with no wake before it) is another failure.
            m = re.search(r"line \d+: (wait mark \"[^\"]*\"|\w+)", first)
            return f"run-ends:{key}:{m.group(1) if m else ''}"
    return "run-ends"


def prologue_length(lines):
    for i, line in enumerate(lines):
        if line.startswith("wait mark \"drawsrv\""):
            return i + 1
    return 0


def ending(lines):
    """The scenario's last lines (its power-off, or the battery out) that every shorter
    scenario keeps."""
    for n in (3, 2):
        tail = lines[-n:]
        if n == 3 and tail[1:] == ["poweroff", "suspended 60"]:
            return tail[1:]
        if n == 2 and tail[-1] == "end":
            return ["end"]
    return []


def valid_lines(lines):
    """The lines less those that a shorter scenario has left without their cause (the
    World's orphans: a release of a key not pressed, a card taken from an empty opening, a
    wake without a power-off, a wait for a start's mark with no start before it, anything
    after the battery came out, ...). A card put in sooner than a hand's moment after one
    came out gets the wait it lacks (CARD_OUT_SECONDS), and so does MOVIE pressed sooner than
    LV_SETTLE_SECONDS after the finder went to the live view. Lines the random user would never
    write where they stand are kept: `never_written` names them, and the shrinker refuses
    such a scenario."""
    out, world = [], World()
    for line in lines:
        why = world.refusal(line)
        if why is not None and why[0] == "orphan":
            if world.ended:
                break
            continue
        if line.split()[:2] == ["insert", "card"] and (rest := out_too_short(out)) is not None:
            out.append(f"wait {rest:.2f}")
        if (line == "press MOVIE" or line.startswith("movie ready")) and (rest := lv_too_short(out)) is not None:
            out.append(f"wait {rest:.2f}")
        out.append(line)
        world.take(line)
        if world.ended:
            break
    return out


def shrink(args, text, seed, faults, invariant, want, log=print):
    """Removes lines and shortens waits while the failure keeps its signature; at most
    args.runs runs. Returns the shortest scenario text found."""
    # The header goes (it is written again). The snapshots stay, each a line the shrinker may
    # remove as any other: a snapshot waits for the end of its instant, so a run without it
    # orders that instant's work otherwise, and a failure that order decides passes in every
    # candidate of a scenario stripped of them.
    lines = [l for l in text.splitlines()
             if l.strip() and (l.startswith(PC_CARD_LINE) or not l.startswith("#"))]
    runs = 0

    def fails(candidate):
        # A failure the thread order or the faults' draws decide may pass once: a candidate
        # fails when one of its tries does.
        nonlocal runs
        candidate = valid_lines(candidate)
        # A scenario the random user could not have written is no shrunk case of its run.
        if ruled and (why := never_written(candidate)) is not None:
            log(f"  shrink: {len(candidate)} lines refused, {why}")
            return False
        for attempt in range(args.tries):
            runs += 1
            results, _ = check_run(args, "\n".join(candidate) + "\n", seed, faults, only=invariant)
            got = signature(results, invariant)
            log(f"  shrink run {runs}: {len(candidate)} lines: {'fails' if got == want else 'passes' if got is None else got}")
            if got == want:
                return True
        return False

    # A scenario the random user wrote shrinks to one it could have written; one written by
    # hand outside its rules shrinks as far as the failure allows.
    ruled = (outside := never_written(valid_lines(lines))) is None
    if not ruled:
        log(f"  shrink: not a scenario of the random user ({outside}): its rules are not kept")
    head = prologue_length(lines)
    tail = ending(lines)
    # Removed in units: a wake goes with its waits and its answers, or not at all.
    body = units(lines[head:len(lines) - len(tail)])

    def scenario(kept):
        return lines[:head] + [line for unit in kept for line in unit] + tail

    # First the shortest prefix that still fails (most failures happen somewhere and the rest
    # of the run does not matter), then chunks of every size removed.
    low, high = 0, len(body)
    while low < high and runs < args.runs:
        mid = (low + high) // 2
        if fails(scenario(body[:mid])):
            high = mid
        else:
            low = mid + 1
    body = body[:high]
    chunk = max(1, len(body) // 2)
    while chunk >= 1 and runs < args.runs:
        i, removed = 0, False
        while i < len(body) and runs < args.runs:
            candidate = body[:i] + body[i + chunk:]
            if fails(scenario(candidate)):
                body, removed = candidate, True
            else:
                i += chunk
        if not removed:
            chunk //= 2
    # Waits shortened: each one halved while the failure stays (a wake's own waits stay).
    for i in range(len(body)):
        if runs >= args.runs:
            break
        w = body[i][0].split()
        if len(body[i]) == 1 and len(w) == 2 and w[0] == "wait" and float(w[1]) > 0.1:
            candidate = list(body)
            candidate[i] = [f"wait {float(w[1]) / 2:.2f}"]
            if fails(scenario(candidate)):
                body = candidate
    return valid_lines(scenario(body)), runs


def units(body):
    """The lines as the shrinker removes them: a wake with the waits for its marks and the
    answers to the recovery's questions between them, the answer to their repair's end screen
    with them, is one unit (without its answers a question asked at the wake stays up, and the
    recording application's start rightly never comes: another failure than the one shrunk),
    the main switch off with the wait for its suspend one, every other line a unit of its own."""
    answers = [*ANSWER, "wait 1", *ANSWER]
    out, i = [], 0
    while i < len(body):
        j = i + 1
        if body[i] == "wake":
            while j < len(body) and body[j].startswith("wait mark "):
                j += 1
            if j < len(body) and body[j].split()[0] == "wait" and body[j + 1:j + 1 + len(answers)] == answers:
                j += 1 + len(answers)
                if body[j:j + 1 + len(ANSWER)] == ["wait 3", *ANSWER]:
                    j += 1 + len(ANSWER)
            if j < len(body) and body[j].split()[:1] == ["answered"]:
                j += 1
            while j < len(body) and body[j].startswith("wait mark "):
                j += 1
        elif body[i] == "poweroff" and j < len(body) and body[j].startswith("suspended "):
            # The main switch off with the wait for the suspend: the random user plugs, pulls
            # or presses nothing between them.
            j += 1
        out.append(body[i:j])
        i = j
    return out


# ---- commands --------------------------------------------------------------------------------

def usage(message=None):
    if message:
        print("monkey: " + message, file=sys.stderr)
    print(__doc__.strip(), file=sys.stderr if message else sys.stdout)
    sys.exit(2 if message else 0)


def parse(argv):
    if not argv or argv[0] in ("-h", "--help"):
        usage()
    command, rest = argv[0], argv[1:]
    if command not in ("gen", "run", "check", "shrink", "seeds"):
        usage(f"unknown command {command}")
    opts = {"seed": 1, "lines": 300, "profile": "general", "faults": None, "shrink": False, "found": None, "tries": 1,
            "stall": 60.0,
            "keep": None, "json": False, "camera": None, "avidx": None, "limit_factor": 3.0, "runs": 150,
            "invariant": None, "out": None, "files": []}
    numbers = {"--seed": int, "--lines": int, "--limit-factor": float, "--runs": int, "--tries": int, "--stall": float}
    texts = {"--profile", "--faults", "--found", "--keep", "--camera", "--avidx", "--invariant", "--out"}
    i = 0
    while i < len(rest):
        a = rest[i]
        if a in numbers or a in texts:
            if i + 1 >= len(rest):
                usage(f"{a} needs a value")
            value = rest[i + 1]
            if a in numbers:
                try:
                    value = numbers[a](value)
                except ValueError:
                    usage(f"{a}: {value} is not a number")
            opts[a[2:].replace("-", "_")] = value
            i += 2
        elif a in ("--shrink", "--json"):
            opts[a[2:]] = True
            i += 1
        elif a.startswith("-"):
            usage(f"unknown option {a}")
        else:
            opts["files"].append(a)
            i += 1
    if opts["profile"] not in PROFILES:
        usage(f"unknown profile {opts['profile']} (profiles: {', '.join(PROFILES)})")
    if opts["invariant"] is not None and opts["invariant"] not in INVARIANTS:
        usage(f"unknown invariant {opts['invariant']} (invariants: {', '.join(INVARIANTS)})")
    if command in ("check", "shrink") and not opts["files"]:
        usage(f"{command} needs a scenario file")
    if command in ("gen", "run") and opts["files"]:
        usage(f"{command} takes no file")
    seed_list = []
    if command == "seeds":
        if len(opts["files"]) != 1:
            usage("seeds takes one list of seeds (1,2,3 or 1-20)")
        for part in opts["files"][0].split(","):
            bounds = part.split("-")
            try:
                low, high = int(bounds[0]), int(bounds[-1])
            except ValueError:
                usage(f"seeds: {part} is no seed")
            if len(bounds) > 2 or low < 0 or high < low:
                usage(f"seeds: {part} is no seed or range of seeds")
            seed_list += list(range(low, high + 1))
        opts["files"] = []
    if command == "shrink" and len(opts["files"]) != 1:
        usage("shrink takes one scenario file")
    if opts["lines"] < 1 or opts["seed"] < 0:
        usage("--lines and --seed take positive numbers")

    class Args:
        pass

    args = Args()
    args.__dict__.update(opts)
    args.command = command
    args.seed_list = seed_list
    args.profile_all = "--profile" not in rest
    if args.camera is None:
        args.camera = os.path.join(TOP, "build", "release", "main", "camera_main")
    if args.avidx is None:
        args.avidx = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(args.camera))), "tools", "avidx",
                                  "avidx")
    return args


def report_line(seed, profile, results, run):
    bad = broken(results)
    return (f"seed {seed} profile {profile}: {'ok' if not bad else 'BROKEN ' + ','.join(bad)} "
            f"camera {run.camera_seconds:.0f} s real {run.elapsed:.0f} s")


def write_found(folder, text_lines, seed, profile, faults, invariant, what):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"{invariant}-seed{seed}-{profile}.txt")
    body = [l for l in text_lines if not l.startswith("# found") and not l.startswith("# invariant") and
            not l.startswith("# what")]
    with open(path, "w") as out:
        out.write("\n".join(header(seed, profile, faults, invariant, what) + body) + "\n")
    return path


def need_tools(args):
    for path in (args.camera, args.avidx):
        if not os.path.exists(path):
            print(f"monkey: {path}: No such file or directory (build it: scripts/release_build.sh)", file=sys.stderr)
            sys.exit(1)


def command_run(args):
    need_tools(args)
    started = time.monotonic()
    lines = generate(args.seed, args.lines, args.profile)
    text = "\n".join(header(args.seed, args.profile, args.faults) + lines) + "\n"
    results, run = check_run(args, text, args.seed, args.faults, keep=args.keep)
    bad = broken(results)
    if args.json:
        print(json.dumps({"seed": args.seed, "profile": args.profile, "faults": args.faults,
                          "camera_seconds": run.camera_seconds, "real_seconds": time.monotonic() - started,
                          "camera_real_seconds": run.elapsed, "lines": len(lines),
                          "broken": bad, "problems": {i: results[i] for i in bad}}))
    else:
        print(report_line(args.seed, args.profile, results, run))
        for i in bad:
            for p in results[i]:
                print(f"  {i}: {p}")
    if bad and args.shrink:
        invariant = bad[0]
        want = signature(results, invariant)
        shrunk, runs = shrink(args, text, args.seed, args.faults, invariant, want,
                              log=lambda m: print(m, file=sys.stderr))
        what = f"a random user's run breaks {invariant}: {results[invariant][0][:160]}"
        path = write_found(args.found or os.path.join(TOP, "main", "scenarios", "found", "open"), shrunk, args.seed,
                           args.profile, args.faults, invariant, what)
        print(f"  shrunk in {runs} runs to {len(shrunk)} lines: {path}")
    return 1 if bad or run.keep_error else 0


def scenario_files(paths):
    """The files named, a folder's *.txt files (not its sub-folders': found/open/ is not run)."""
    out = []
    for path in paths:
        if os.path.isdir(path):
            out += sorted(os.path.join(path, n) for n in os.listdir(path)
                          if n.endswith(".txt") and os.path.isfile(os.path.join(path, n)))
        else:
            out.append(path)
    return out


def command_check(args):
    files = scenario_files(args.files)
    for path in files:
        if not os.path.isfile(path):
            print(f"monkey: {path}: No such file or directory", file=sys.stderr)
            return 1
    need_tools(args)
    status = 0
    for path in files:
        try:
            with open(path) as f:
                text = f.read()
        except OSError as e:
            print(f"monkey: {path}: {e.strerror}", file=sys.stderr)
            status = 1
            continue
        info = parse_header(text)
        invariant = info["invariant"] or args.invariant
        if invariant not in INVARIANTS:
            print(f"monkey: {path}: its header names no invariant (# invariant: NAME)", file=sys.stderr)
            status = 1
            continue
        seed = int(info["seed"], 0) if info["seed"] else None
        keep = None
        if args.keep:
            keep = args.keep if len(files) == 1 else os.path.join(args.keep, os.path.basename(path))
        results, run = check_run(args, text, seed, info["faults"], only=invariant, keep=keep)
        problems = results.get(invariant, [])
        if not run.started:
            # A scenario the camera refuses (its check, before anything runs) checks nothing:
            # it breaks whatever invariant it names, never holds it.
            problems = [f"the scenario did not run: {last_lines(run.stderr)}"] + problems
        name = os.path.basename(path)
        print(f"{name}: {invariant} {'holds' if not problems else 'BROKEN'} (real {run.elapsed:.0f} s)")
        for p in problems:
            print(f"  {p}")
        if problems or run.keep_error:
            status = 1
    return status


def command_shrink(args):
    path = args.files[0]
    try:
        with open(path) as f:
            text = f.read()
    except OSError as e:
        print(f"monkey: {path}: {e.strerror}", file=sys.stderr)
        return 1
    need_tools(args)
    info = parse_header(text)
    invariant = args.invariant or info["invariant"]
    seed = int(info["seed"], 0) if info["seed"] else None
    results, run = check_run(args, text, seed, info["faults"], only=invariant)
    if invariant is None:
        bad = broken(results)
        if not bad:
            print(f"{os.path.basename(path)}: every invariant holds: nothing to shrink")
            return 0
        invariant = bad[0]
    want = signature(results, invariant)
    if want is None:
        print(f"{os.path.basename(path)}: {invariant} holds: nothing to shrink")
        return 0
    shrunk, runs = shrink(args, text, seed, info["faults"], invariant, want, log=lambda m: print(m, file=sys.stderr))
    out = args.out or path
    what = info["what"] or f"breaks {invariant}: {results[invariant][0][:160]}"
    body = [l for l in shrunk]
    with open(out, "w") as f:
        f.write("\n".join(header(info["seed"] or "NONE", info["profile"] or "outside", info["faults"], invariant,
                                 what) + body) + "\n")
    print(f"shrunk in {runs} runs to {len(body)} lines: {out}")
    return 1


def command_seeds(args):
    """Each seed of the list, the profiles in turn: the fixed set CI runs."""
    need_tools(args)
    failed = 0
    for seed in args.seed_list:
        # Seed S takes the profiles in turn from seed 1 on, as scripts/soak.sh gives them from 1.
        profile = PROFILES[(seed - 1) % len(PROFILES)] if args.profile_all else args.profile
        lines = generate(seed, args.lines, profile)
        text = "\n".join(header(seed, profile, args.faults) + lines) + "\n"
        results, run = check_run(args, text, seed, args.faults)
        print(report_line(seed, profile, results, run), flush=True)
        for i in broken(results):
            for p in results[i]:
                print(f"  {i}: {p}")
        failed += 1 if broken(results) else 0
    return 1 if failed else 0


def main(argv):
    global STALL_SECONDS
    args = parse(argv)
    STALL_SECONDS = args.stall
    if args.command == "gen":
        lines = generate(args.seed, args.lines, args.profile)
        print("\n".join(header(args.seed, args.profile, args.faults) + lines))
        return 0
    if args.command == "run":
        return command_run(args)
    if args.command == "check":
        return command_check(args)
    if args.command == "seeds":
        return command_seeds(args)
    return command_shrink(args)


if __name__ == "__main__":
    # A runner stopped from outside (a CTest time-out, Ctrl-C) ends its cameras and removes its
    # folders on the way out.
    signal.signal(signal.SIGTERM, end_cameras)
    try:
        sys.exit(main(sys.argv[1:]))
    except KeyboardInterrupt:
        for proc in list(RUNNING):
            os.killpg(proc.pid, signal.SIGKILL)
        sys.exit(130)
