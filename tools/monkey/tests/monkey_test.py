#!/usr/bin/env python3
"""The random user's own cases: the scenarios it writes (every line one camera_main's check
takes, one a person and the world could cause, the same for the same seed) and the outside
readers' checks it makes of a card (each invariant broken on a card made to break it).

  monkey_test.py CAMERA_MAIN [unittest options]

Every case works in a folder of its own under $TMPDIR (camera-test-monkey-case-*), removed
however it ends.
"""
import errno
import functools
import hashlib
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import unittest.mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import monkey  # noqa: E402

CAMERA = None
# The encoder's preset of the random user's runs (monkey.Run.camera): the cases' movies are
# encoded as its are.
PRESET = os.environ.get("CAMERA_CODEC_PRESET", "ultrafast")


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="camera-test-monkey-case-")
        self.addCleanup(shutil.rmtree, self.dir, True)


class Scenarios(Folder):
    SEEDS = range(1, 41)

    def test_every_line_passes_the_cameras_check(self):
        # camera_main checks every line up to the first `end` before it starts, and names the
        # first it refuses: a line that cannot be read after the scenario is the one named when
        # every line before it passed.
        for n, seed in enumerate(self.SEEDS):
            profile = monkey.PROFILES[n % len(monkey.PROFILES)]
            lines = [l for l in monkey.generate(seed, 300, profile) if l != "end"]
            path = os.path.join(self.dir, f"s{seed}.txt")
            with open(path, "w") as out:
                out.write("\n".join(lines + ["no-such-verb"]) + "\n")
            env = dict(os.environ, CAMERA_ROOT=os.path.join(self.dir, "root"), CAMERA_SCENARIO=path,
                       CAMERA_TIME="virtual")
            done = subprocess.run([CAMERA], env=env, capture_output=True, text=True, timeout=60,
                                  preexec_fn=functools.partial(monkey.camera_child, os.getpid()))
            with self.subTest(seed=seed, profile=profile):
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(f"line {len(lines) + 1}: unknown verb \"no-such-verb\"", done.stderr)
            self.assertFalse(os.path.exists(os.path.join(self.dir, "root")), "a refused scenario makes nothing")

    def test_the_same_seed_gives_the_same_scenario_and_another_seed_another(self):
        for profile in monkey.PROFILES:
            with self.subTest(profile=profile):
                self.assertEqual(monkey.generate(17, 300, profile), monkey.generate(17, 300, profile))
                self.assertNotEqual(monkey.generate(17, 300, profile), monkey.generate(18, 300, profile))

    def test_every_line_is_one_a_person_and_the_world_could_cause(self):
        for n, seed in enumerate(range(1, 201)):
            profile = monkey.PROFILES[n % len(monkey.PROFILES)]
            lines = monkey.generate(seed, 300, profile)
            with self.subTest(seed=seed, profile=profile):
                self.assertEqual(self.problem(lines), None)
                self.assertGreaterEqual(len(lines), 300 if lines[-1] != "end" or "crash-after" not in
                                        " ".join(lines) else 10)

    @staticmethod
    def problem(lines):
        """The first line no person or world could cause in its place, or None."""
        held, slot, usb, off, cut, s1 = set(), None, False, False, False, False
        out = None  # seconds waited since a card came out, while none is in
        for i, line in enumerate(lines, 1):
            w = line.split()
            if not w or w[0].startswith("#"):
                continue
            if len(w) == 2 and w[0] == "wait" and out is not None:
                out += float(w[1])
            if cut and w[0] in ("insert", "remove", "usb", "poweroff", "wake") or cut and w[:2] == ["card", "vx"]:
                return f"line {i}: {line}: after a cut only the camera's own work until the battery goes"
            if w[0] == "press":
                if w[1] in held:
                    return f"line {i}: {line}: pressed twice"
                if w[1] == "S2" and "S1" not in held:
                    return f"line {i}: the full press without the half press"
                held.add(w[1])
            elif w[0] == "release":
                if w[1] not in held:
                    return f"line {i}: {line}: released without a press"
                if w[1] == "S1" and "S2" in held:
                    return f"line {i}: the half press let go under the full press"
                held.discard(w[1])
            elif w[:2] == ["insert", "card"]:
                if slot is not None:
                    return f"line {i}: {line}: a second card in the one opening"
                if out is not None and out < monkey.CARD_OUT_SECONDS - 1e-9:
                    return f"line {i}: {line}: a card in {out:.2f} s after one came out, quicker than a hand"
                slot, out = w[2], None
            elif w[:2] == ["remove", "card"]:
                if slot != w[2]:
                    return f"line {i}: {line}: no such card in"
                slot, out = None, 0.0
            elif w[0] == "card" and w[2] == "wp" and slot is not None:
                return f"line {i}: {line}: the switch slid with the card in"
            elif w[0] == "card" and w[2] == "crash-after":
                cut = True
            elif w[:2] == ["usb", "plug"]:
                if usb or off:
                    return f"line {i}: {line}: plugged twice, or while the camera sleeps"
                usb = True
            elif w[:2] == ["usb", "unplug"]:
                if not usb:
                    return f"line {i}: {line}: nothing plugged"
                usb = False
            elif w[0] == "poweroff":
                off = True
            elif w[0] == "wake":
                if not off:
                    return f"line {i}: a wake without a power-off"
                off = False
            elif w[0] == "end" and i != len(lines):
                return f"line {i}: lines after the battery came out"
        if lines[-1] not in ("end", "suspended 60"):
            return "the scenario ends neither with a power-off nor with the battery out"
        return None

    def test_a_cut_ends_with_the_battery_out_and_a_power_cycle_keeps_the_card(self):
        seen_cut = seen_keep = False
        for seed in range(1, 81):
            lines = monkey.generate(seed, 300, "cards")
            if any("crash-after" in l for l in lines):
                seen_cut = True
                self.assertEqual(lines[-1], "end")
            for i, line in enumerate(lines):
                if line == "suspended 60" and i + 1 < len(lines) and " copy kept-" in lines[i + 1]:
                    seen_keep = True
        self.assertTrue(seen_cut and seen_keep)


class Shrinking(unittest.TestCase):
    BOOT = ["card vx new card.img 256", "insert card vx card.img", 'wait mark "drawsrv" 10']
    WAKE = ["poweroff", "suspended 60", "wake", 'wait mark "Resume 11" 30']
    ANSWERED = ['wait mark "App Changed" 30', "wait 3", *monkey.ANSWER, "wait 1", *monkey.ANSWER]

    def test_a_wait_for_a_starts_mark_stays_only_after_its_start(self):
        start = 'wait mark "App Start Comp." 30'
        cases = [
            # (lines after the boot, the waits for marks valid_lines keeps)
            (['wait mark "Resume 11" 30', start], [start]),
            (["wait 1", 'wait mark "App Changed" 30', "poweroff", "suspended 60"], []),
            (self.WAKE + [start], ['wait mark "Resume 11" 30', start]),
            (self.WAKE + self.ANSWERED + [start], ['wait mark "Resume 11" 30', 'wait mark "App Changed" 30', start]),
            (self.WAKE + [start, "wait 1", start, 'wait mark "Resume 11" 30'], ['wait mark "Resume 11" 30', start]),
            (["poweroff", "suspended 60", 'wait mark "Resume 11" 30', start], []),
            # Seed 1448's shrinking: a wake's unit left after its power-off went, its waits kept
            # after the wake before, which wait for a second resume that never comes.
            (self.WAKE + ['wait mark "App Changed" 30', 'wait mark "Resume 11" 30', 'wait mark "App Changed" 30', start],
             ['wait mark "Resume 11" 30', 'wait mark "App Changed" 30', start]),
            (self.WAKE + ['wait mark "App Changed" 30'] + self.WAKE + ['wait mark "App Changed" 30'],
             ['wait mark "Resume 11" 30', 'wait mark "App Changed" 30'] * 2),
        ]
        for lines, waits in cases:
            with self.subTest(lines=lines):
                kept = monkey.valid_lines(self.BOOT + lines)
                self.assertEqual([l for l in kept if l.startswith("wait mark") and "drawsrv" not in l], waits)

    def test_a_cable_goes_in_only_while_the_camera_is_on(self):
        # Seed 370's shrinking left the cable plugged between the main switch off and the wake.
        # A shorter scenario with such a line is refused, not run.
        off = ["poweroff", "suspended 60"]
        cases = [
            (off + ["usb plug", "end"], "line 6: usb plug: while the camera sleeps"),
            (off + ["usb plug", "wake", "usb plug"], "line 6: usb plug: while the camera sleeps"),
            (["usb plug"] + off + ["usb unplug", "wake"], None),
        ]
        for lines, named in cases:
            with self.subTest(lines=lines):
                got = monkey.never_written(self.BOOT + lines)
                self.assertEqual(got if named is None else (got or "")[:len(named)], named)

    def test_a_card_put_back_quicker_than_a_hand_gets_the_wait_it_lacks(self):
        out, back = "remove card vx", "insert card vx card.img"
        cases = [
            # (lines after the boot, the lines valid_lines makes of them)
            ([out, back], [out, "wait 0.20", back]),
            ([out, "wait 0.1", 'wait mark "x" 1', "wait 0.05", back],
             [out, "wait 0.1", 'wait mark "x" 1', "wait 0.05", "wait 0.05", back]),
            ([out, "wait 0.2", back], [out, "wait 0.2", back]),
            ([out, "wait 2", "insert card sd sd.img"], [out, "wait 2", "insert card sd sd.img"]),
            ([out, back, "wait 1", out, "wait 0.12", "insert card sd sd.img"],
             [out, "wait 0.20", back, "wait 1", out, "wait 0.12", "wait 0.08", "insert card sd sd.img"]),
        ]
        for lines, made in cases:
            with self.subTest(lines=lines):
                self.assertEqual(monkey.valid_lines(self.BOOT + lines), self.BOOT + made)

    def test_a_movie_key_tapped_in_the_instant_of_the_live_view_switch_gets_the_wait_it_lacks(self):
        lv, movie = "dial LV_OVF_Change off", ["press MOVIE", "wait 0.2", "release MOVIE"]
        cases = [
            # (lines after the boot, the lines valid_lines makes of them)
            ([lv] + movie, [lv, "wait 0.30"] + movie),
            ([lv, "wait 0.1"] + movie, [lv, "wait 0.1", "wait 0.20"] + movie),
            ([lv, "wait 0.3"] + movie, [lv, "wait 0.3"] + movie),
            ([lv, "wait 0.1", "dial LV_OVF_Change on"] + movie, [lv, "wait 0.1", "dial LV_OVF_Change on"] + movie),
            ([lv, "wait 1"] + movie + movie, [lv, "wait 1"] + movie + movie),
            # The wait for the shooting screen before it: the switch's wait comes before that.
            ([lv, monkey.MOVIE_READY_LINE] + movie, [lv, "wait 0.30", monkey.MOVIE_READY_LINE] + movie),
        ]
        for lines, made in cases:
            with self.subTest(lines=lines):
                self.assertEqual(monkey.valid_lines(self.BOOT + lines), self.BOOT + made)

    def test_a_wake_is_shrunk_with_its_waits_and_answers_or_not_at_all(self):
        start = 'wait mark "App Start Comp." 30'
        answered = ["wake", 'wait mark "Resume 11" 30', *self.ANSWERED, start]
        asked_early = ["wake", 'wait mark "Resume 11" 30', "wait 3", *monkey.ANSWER, "wait 1", *monkey.ANSWER, start]
        repaired = answered[:-1] + ["wait 3", *monkey.ANSWER, start]
        rows = [
            # The answer to the end screen of the repair the answers start goes with them.
            (["wait 1"] + repaired + ["wait 2"], [["wait 1"], repaired, ["wait 2"]]),
            (["press MOVIE", "wait 1"] + answered + ["wait 2"], [["press MOVIE"], ["wait 1"], answered, ["wait 2"]]),
            (asked_early + ["poweroff"], [asked_early, ["poweroff"]]),
            (["wake", 'wait mark "Resume 11" 30', "wait 3", "press ENTER"], [["wake", 'wait mark "Resume 11" 30'],
                                                                            ["wait 3"], ["press ENTER"]]),
            (["wake"], [["wake"]]),
            (["poweroff", "suspended 60", "usb plug"], [["poweroff", "suspended 60"], ["usb plug"]]),
            (["poweroff", "usb plug"], [["poweroff"], ["usb plug"]]),
        ]
        for body, grouped in rows:
            with self.subTest(body=body):
                self.assertEqual(monkey.units(body), grouped)

    def test_a_failure_a_snapshot_decides_is_shrunk_with_the_snapshot(self):
        # A snapshot waits for the end of its instant, so the run without it orders that
        # instant's work otherwise: here the run breaks only with the snapshot in it.
        scenario = self.BOOT + ["press MOVIE", "wait 5", "snapshot a.png", "release MOVIE", "wait 2", "poweroff",
                                "suspended 60"]
        broken = {"run-ends": ['status 3 (the last line gives 0): x / scenario: line 9: wait mark "App Start Comp." '
                               'timed out']}
        tried = []

        def check_run(args, text, seed, faults, only=None, keep=None):
            tried.append(text)
            lines = text.splitlines()
            return (broken if "snapshot a.png" in lines and "press MOVIE" in lines else {"run-ends": []}), None

        args = type("Args", (), {"tries": 1, "runs": 60})()
        want = monkey.signature(broken, "run-ends")
        original, monkey.check_run = monkey.check_run, check_run
        try:
            shrunk, runs = monkey.shrink(args, "# found: x\n" + "\n".join(scenario) + "\n", 1, "all", "run-ends", want,
                                          log=lambda line: None)
        finally:
            monkey.check_run = original
        self.assertIn("snapshot a.png", shrunk)
        self.assertIn("press MOVIE", shrunk)
        self.assertNotIn("wait 2", shrunk)
        self.assertLess(len(shrunk), len(scenario))
        self.assertTrue(tried)

    def test_a_run_that_waited_in_vain_keeps_the_mark_it_waited_for(self):
        def ends(message):
            return monkey.signature({"run-ends": [f"status 3 (the last line gives 0): x / scenario: {message}"]},
                                    "run-ends")
        resumed = ends('line 30: wait mark "Resume 11" timed out')
        started = ends('line 290: wait mark "App Start Comp." timed out')
        self.assertNotEqual(resumed, started)
        self.assertEqual(started, ends('line 12: wait mark "App Start Comp." timed out'))
        self.assertEqual(ends("line 40: usb plug: the camera started no USB function"),
                         ends("line 7: usb plug: the camera started no USB function"))
        self.assertIsNone(monkey.signature({"run-ends": []}, "run-ends"))

    def test_set_held_through_the_off_is_let_go_to_answer_a_movies_questions(self):
        # Seed 302 of the movie road: a movie, SET pressed and held, the off and the wake. The
        # card may have refused the movie's stop, which the wake then asks about; SET is let go
        # while the camera sleeps and the questions are answered.
        lines = monkey.generate(302, 300, "movie")
        wake = lines.index("wake")
        self.assertIn("press ENTER", lines[:wake])
        self.assertEqual(lines[wake - 1], "release ENTER")
        self.assertEqual(lines[wake + 1:wake + 4], ['wait mark "Resume 11" 30', 'wait mark "App Changed" 30', "wait 3"])
        self.assertEqual(lines[wake + 4:wake + 11], [*monkey.ANSWER, "wait 1", *monkey.ANSWER])

    def test_the_questions_are_answered_with_no_arrow_held(self):
        # Seed 164 of playback: LEFT pressed and held through movies until their questions
        # come; the person lets it go before answering, and every answer of every seed comes
        # with SET and the arrows let go.
        lines = monkey.generate(164, 300, "play")
        at = lines.index("setting USB_CONNECTION 2")
        self.assertEqual(lines[at - 15:at], ["release left", "wait 2", *monkey.ANSWER, "wait 1", *monkey.ANSWER,
                                             "wait 3", *monkey.ANSWER, "wait 3", monkey.ANSWERED_LINE])
        let_go = 0
        for n, seed in enumerate(range(1, 401)):
            profile = monkey.PROFILES[n % len(monkey.PROFILES)]
            lines = monkey.generate(seed, 300, profile)
            world = monkey.World()
            for i, line in enumerate(lines):
                if lines[i:i + len(monkey.World.ANSWERS)] == monkey.World.ANSWERS:
                    with self.subTest(seed=seed, profile=profile, line=i + 1):
                        self.assertFalse(world.held & set(monkey.LET_GO_TO_ANSWER), world.held)
                    let_go += lines[i - 2].startswith("release") and lines[i - 2].split()[1] in ("left", "right")
                world.take(line)
        self.assertGreater(let_go, 0)

    def test_the_generated_wake_answers_once_the_application_has_changed(self):
        # A wake's lines: the resume, the first screen's change where a question may come or a
        # TV is on the cable, the answers, the recording application's start unless a TV is on.
        seen = {"answered": 0, "tv": 0, "again": 0}
        for n, seed in enumerate(range(1, 121)):
            profile = monkey.PROFILES[n % len(monkey.PROFILES)]
            lines = monkey.generate(seed, 300, profile)
            tv = False
            world = monkey.World()
            for i, line in enumerate(lines):
                w = line.split()
                if w[:2] in (["hdmi", "plug"], ["hdmi", "unplug"]):
                    tv = w[1] == "plug"
                again = world.again
                world.take(line)
                if line != "wake":
                    continue
                # A wake that may ask a movie's questions again (their answer's repair found the
                # card read-only) answers them as well.
                seen["again"] += again
                with self.subTest(seed=seed, line=i + 1):
                    self.assertEqual(lines[i + 1], 'wait mark "Resume 11" 30')
                    if again:
                        self.assertEqual(lines[i + 2:i + 4], ['wait mark "App Changed" 30', "wait 3"])
                    at = i + 2
                    if lines[at] == 'wait mark "App Changed" 30':
                        at += 1
                    else:
                        self.assertFalse(tv)
                    if lines[at] == "wait 3":
                        seen["answered"] += 1
                        self.assertEqual(lines[at - 1], 'wait mark "App Changed" 30')
                        self.assertEqual(lines[at + 1:at + 8], [*monkey.ANSWER, "wait 1", *monkey.ANSWER])
                        at += 8
                        # The answers are followed by the answer to the end screen of the repair
                        # they may start.
                        self.assertEqual(lines[at:at + 4], ["wait 3", *monkey.ANSWER])
                        at += 4
                        # Then what the screen still shows, before the wait for the start.
                        self.assertEqual(lines[at] == monkey.ANSWERED_LINE, not tv)
                    if lines[at] == monkey.ANSWERED_LINE:
                        at += 1
                    seen["tv"] += tv
                    self.assertEqual(lines[at] == 'wait mark "App Start Comp." 30', not tv)
        self.assertGreater(seen["answered"], 0)
        self.assertGreater(seen["tv"], 0)
        self.assertGreater(seen["again"], 0)

    def test_the_answers_after_a_wake_answer_the_end_screen_of_their_repair_too(self):
        # Seed 10470 of the movie profile: the card pulled from a movie and put back, the main
        # switch off under the question of the repair its mount asked, the wake. The wake's
        # mount asks it again, the repair the answer starts outlasts the second SET and ends on
        # "Database rebuilt." with its OK, which keeps the recording application from starting:
        # the person answers it 3 s after the questions, then waits for the start.
        lines = monkey.generate(10470, 300, "movie")
        wake = lines.index("wake")
        pulled = lines.index("remove card vx")
        self.assertLess(pulled, lines.index("insert card vx card.img", pulled), "the card put back before the off")
        self.assertLess(lines.index("insert card vx card.img", pulled), wake)
        self.assertEqual(lines[wake + 1:wake + 17], ['wait mark "Resume 11" 30', 'wait mark "App Changed" 30', "wait 3",
                                                     *monkey.ANSWER, "wait 1", *monkey.ANSWER, "wait 3", *monkey.ANSWER,
                                                     monkey.ANSWERED_LINE, 'wait mark "App Start Comp." 30'])

    def test_the_answers_before_a_cable_answer_the_end_screen_of_their_repair_too(self):
        # The repair the answers start (a pulled MP4 movie's card put back: "Database rebuilt."
        # with its OK) keeps the cable until its end screen is answered: the person answers it
        # 3 s after the questions, then plugs the cable (seed 1241 of the movie profile).
        lines = monkey.generate(1241, 300, "movie")
        answers = [*monkey.ANSWER, "wait 1", *monkey.ANSWER]
        seen = 0
        for i, line in enumerate(lines):
            if line == "usb plug" or line.startswith("usb plug "):
                before = lines[:i]
                for at in range(len(before) - len(answers), max(-1, len(before) - len(answers) - 12), -1):
                    if before[at:at + len(answers)] == answers:
                        seen += 1
                        self.assertEqual(before[at + len(answers):at + len(answers) + 5], ["wait 3", *monkey.ANSWER,
                                                                                          "wait 3"], i + 1)
                        break
        self.assertGreater(seen, 0)

    def test_a_movies_questions_answered_are_answered_again_at_the_next_wake(self):
        # The card may have taken none of the answer's repair (it turned read-only for that
        # mount): the wake's mount asks again, and the person answers before the cable.
        world = monkey.World()
        for line in self.BOOT + self.MOVIE + self.ANSWERS + ["poweroff", "suspended 60"]:
            world.take(line)
        self.assertFalse(world.unanswered)
        self.assertTrue(world.again)
        world.take("wake")
        self.assertTrue(world.unanswered)
        for line in ['wait mark "Resume 11" 30', 'wait mark "App Changed" 30', "wait 3", *monkey.ANSWER, "wait 1",
                     *monkey.ANSWER]:
            world.take(line)
        self.assertFalse(world.unanswered or world.again, "asked again once, not at every later wake")


    # A movie started and stopped at the live view, so its recovery's questions wait: the start
    # (MOVIE[:6]) once the shooting screen is at rest, the stop (MOVIE[6:]) once it records.
    MOVIE = ["dial LV_OVF_Change off", "wait 1", monkey.MOVIE_READY_LINE, "press MOVIE", "wait 0.5", "release MOVIE",
             "wait 2", monkey.MOVIE_STOP_LINE]
    # The answers before a cable: two SETs at fixed times, then what the screen still shows.
    FIXED_ANSWERS = ["wait 2", *monkey.ANSWER, "wait 1", *monkey.ANSWER, "wait 3"]
    ANSWERS = [*FIXED_ANSWERS, monkey.ANSWERED_LINE]
    # The card pulled, a power cycle without it whose wake answers the questions.
    PULLED_AND_ANSWERED = ["remove card vx", "poweroff", "suspended 60", "wake", 'wait mark "Resume 11" 30',
                           'wait mark "App Changed" 30', "wait 3", *monkey.ANSWER, "wait 1", *monkey.ANSWER,
                           monkey.ANSWERED_LINE, 'wait mark "App Start Comp." 30']

    def test_the_random_users_rules_name_the_lines_it_never_writes(self):
        usb = ["setting USB_CONNECTION 1", "wait 1", "usb plug"]
        rows = [
            # (lines after the boot, the line named or None)
            (["poweroff", "usb plug", "suspended 60"], "line 5: usb plug: between the off and the suspend"),
            (["poweroff", "hdmi plug varied:2", "suspended 60"], "between the off and the suspend"),
            (["poweroff", "wait 1", "wake"], "line 5: wait 1: between the off and the suspend"),
            (["poweroff", "suspended 60", "hdmi plug varied:2"], "while the camera sleeps"),
            (["poweroff", "suspended 60", "press menu"], "while the camera sleeps"),
            (["poweroff", "suspended 60", "end"], "while the camera sleeps"),
            (["poweroff", "suspended 60", "remove card vx", "wait 0.5", "usb unplug"], "nothing plugged"),
            (self.MOVIE[:6] + usb, "line 12: usb plug: the cable during a movie"),
            (self.MOVIE + usb, "line 14: usb plug: the cable during a movie, or with the recovery's questions"),
            (["remove card vx", "card vx wp on", "insert card vx card.img", "card vx wp off"],
             "line 7: card vx wp off: the switch slid with a card in"),
            (["release menu"], "line 4: release menu: released without a press"),
            # PTP/IP rides on the still-image class the setting before it chose.
            (["usb plug ptpip 0"], "line 4: usb plug ptpip 0: PTP/IP with no still-image class chosen"),
            (["setting USB_CONNECTION 1", "wait 1", "usb plug ptpip 0"], "PTP/IP with no still-image class chosen"),
            (["setting USB_CONNECTION 2", "wait 1", "usb plug ptpip 0"], None),
            # SET held since before the questions came answers nothing: the person lets it go
            # and answers them before the cable.
            (self.MOVIE + ["press ENTER", "wait 3"] + usb,
             "line 16: usb plug: the cable during a movie, or with the recovery's questions"),
            # What the random user writes: the off, the sleep and the wake; the cable after the
            # answers, SET held let go first, or after the movie's end and a power cycle that
            # ends the movie (its questions still wait: answered with SET).
            (["usb plug", "wait 1", "poweroff", "suspended 60", "usb unplug", "wait 1", "card vx copy kept-card.img",
              "remove card vx", "wait 0.3", "insert card vx card.img", "wake", 'wait mark "Resume 11" 30'], None),
            (self.MOVIE + self.ANSWERS + usb, None),
            (self.MOVIE + ["press ENTER", "wait 3", "release ENTER"] + self.ANSWERS + usb, None),
            # An arrow held since before the questions came: its repeats move their focus, so
            # that SET answers "Cancel" and the questions go round; the person lets it go first.
            (self.MOVIE + ["press left", "wait 3"] + self.ANSWERS + usb,
             "line 23: answered 30: the recovery's questions answered with SET or an arrow held"),
            (self.MOVIE + ["press right", "wait 3"] + self.ANSWERS + usb, "answered with SET or an arrow held"),
            (self.MOVIE + ["press left", "wait 3"] + self.FIXED_ANSWERS + usb,
             "line 25: usb plug: the cable during a movie, or with the recovery's questions unanswered"),
            (self.MOVIE + ["press ENTER", "wait 3"] + [monkey.ANSWERED_LINE] + usb, "answered with SET or an arrow held"),
            (self.MOVIE + ["press left", "wait 3", "release left"] + self.ANSWERS + usb, None),
            (self.MOVIE + ["press up", "wait 3"] + self.ANSWERS + usb, None),
            (self.MOVIE[:6] + ["poweroff", "suspended 60", "wake", 'wait mark "Resume 11" 30',
                               'wait mark "App Changed" 30', "wait 3", *monkey.ANSWER, "wait 1", *monkey.ANSWER,
                               monkey.ANSWERED_LINE] + usb, None),
            # A movie's questions answered, the off and the wake: the wake's mount may ask them
            # again, and the cable comes after their answers.
            (self.MOVIE + self.ANSWERS + ["poweroff", "suspended 60", "wake", 'wait mark "Resume 11" 30',
                                          'wait mark "App Changed" 30'] + usb,
             "line 29: usb plug: the cable during a movie, or with the recovery's questions unanswered"),
            (self.MOVIE + self.ANSWERS + ["poweroff", "suspended 60", "wake", 'wait mark "Resume 11" 30',
                                          'wait mark "App Changed" 30', "wait 3", *monkey.ANSWER, "wait 1",
                                          *monkey.ANSWER, "wait 3", *monkey.ANSWER, monkey.ANSWERED_LINE] + usb,
             None),
            # A movie whose card was pulled before its questions came, answered at a wake with
            # the card out: the card put back asks them at its mount, and the cable waits for
            # their answers (a card the camera made afresh under that name holds no movie).
            (self.MOVIE[:6] + self.PULLED_AND_ANSWERED + ["insert card vx card.img", "wait 1"] + usb,
             "line 30: usb plug: the cable during a movie, or with the recovery's questions unanswered"),
            (self.MOVIE[:6] + self.PULLED_AND_ANSWERED + ["insert card vx card.img", "wait 1"] + self.ANSWERS + usb,
             None),
            (self.MOVIE[:6] + self.PULLED_AND_ANSWERED + ["insert card sd sd.img", "wait 1"] + usb, None),
            (self.MOVIE[:6] + self.PULLED_AND_ANSWERED + ["card vx new card.img 256", "insert card vx card.img",
                                                          "wait 1"] + usb, None),
            # MOVIE with the card out starts nothing: the press after the card went back starts
            # the movie (not stops one), the card pulled from it is asked its questions when it
            # comes back, and the cable waits for their answers.
            (["dial LV_OVF_Change off", "wait 1", "remove card vx", "press MOVIE", "wait 0.5", "release MOVIE",
              "wait 0.3", "insert card vx card.img", monkey.MOUNTED_LINE, monkey.MOVIE_READY_LINE, "press MOVIE", "wait 0.5",
              "release MOVIE",
              "remove card vx", "wait 3", *monkey.ANSWER, "wait 1", *monkey.ANSWER, "wait 0.3",
              "insert card vx card.img", "wait 1"] + usb,
             "line 31: usb plug: the cable during a movie, or with the recovery's questions unanswered"),
            (["dial LV_OVF_Change off", "wait 1", "remove card vx", "press MOVIE", "wait 0.5", "release MOVIE",
              "wait 0.3", "insert card vx card.img", monkey.MOUNTED_LINE, monkey.MOVIE_READY_LINE, "press MOVIE", "wait 0.5",
              "release MOVIE",
              "remove card vx", "wait 3", *monkey.ANSWER, "wait 1", *monkey.ANSWER, "wait 0.3",
              "insert card vx card.img", "wait 1"] + self.ANSWERS + usb, None),
            # The focus hold held keeps MOVIE from a recording movie: its stop comes once the
            # key is let go.
            (self.MOVIE[:7] + ["press FH", "wait 1"] + self.MOVIE[7:],
             "line 13: movie stop 30: a movie's stop with the focus hold held"),
            (self.MOVIE[:7] + ["press FH", "wait 1", "release FH"] + self.MOVIE[7:], None),
            (self.MOVIE[:7] + ["press AEL", "wait 1"] + self.MOVIE[7:], None),
            # Nothing is asked while a movie records, nor before the question can come after
            # the movie's stop: SET then answers nothing, and the questions wait for the cable.
            (self.MOVIE[:6] + self.FIXED_ANSWERS + self.MOVIE[6:] + usb,
             "line 23: usb plug: the cable during a movie, or with the recovery's questions unanswered"),
            (self.MOVIE + [*monkey.ANSWER, "wait 1", *monkey.ANSWER, "wait 3"] + usb,
             "line 22: usb plug: the cable during a movie, or with the recovery's questions unanswered"),
            (self.MOVIE + ["wait 0.6", *monkey.ANSWER, "wait 1", *monkey.ANSWER] + usb,
             "the recovery's questions unanswered"),
            # A movie's questions answered may come again at the card's next mount before any
            # wake: the card put back, or given back by the PC's cable.
            (self.MOVIE + self.ANSWERS + ["remove card vx", "wait 0.3", "insert card vx card.img", "wait 1"] + usb,
             "line 28: usb plug: the cable during a movie, or with the recovery's questions unanswered"),
            (self.MOVIE + self.ANSWERS + ["remove card vx", "wait 0.3", "insert card vx card.img", "wait 1"]
             + self.ANSWERS + usb, None),
            (self.MOVIE + self.ANSWERS + usb + ["wait 2", "usb unplug", "wait 1"] + usb,
             "line 30: usb plug: the cable during a movie, or with the recovery's questions unanswered"),
            (self.MOVIE + self.ANSWERS + usb + ["wait 2", "usb unplug", "wait 1"] + self.ANSWERS + usb, None),
            # MOVIE again while the movie it stopped may still be closing (a slow card's writes):
            # the press may start nothing, and the random user would not know whether a movie
            # records. A press that stops a movie, or after the wait, may come.
            (self.MOVIE + [monkey.ANSWERED_LINE, "wait 0.16", monkey.MOVIE_READY_LINE, "press MOVIE"],
             "line 15: press MOVIE: MOVIE again while the movie it stopped may still be closing"),
            (self.MOVIE + [monkey.ANSWERED_LINE, "wait 2", monkey.MOVIE_READY_LINE, "press MOVIE"],
             "MOVIE again while the movie it stopped"),
            (self.MOVIE + [monkey.ANSWERED_LINE, "wait 3", monkey.MOVIE_READY_LINE, "press MOVIE", "wait 0.3",
                           "release MOVIE", "wait 1.7", monkey.MOVIE_STOP_LINE], None),
            # MOVIE tapped again while the camera switches over to the movie it started: keys
            # pressed during the switch are not read, the movie records on, and the random user
            # would count it stopped (seed 24733's); no fixed wait tells when the switch is over
            # (a boot's flash on its bad-block road, seed 28927). The stop is `movie stop`, which
            # presses once the movie screen shows recording and nothing when no movie records.
            (self.MOVIE[:6] + ["press MOVIE"],
             "line 10: press MOVIE: MOVIE stopping a movie by a count of presses (`movie stop` reads whether one "
             "records)"),
            (self.MOVIE[:6] + ["wait 1.4", "press MOVIE"], "MOVIE stopping a movie by a count of presses"),
            (self.MOVIE[:6] + ["wait 2", "press MOVIE", "wait 0.5", "release MOVIE"],
             "MOVIE stopping a movie by a count of presses"),
            (self.MOVIE[:6] + [monkey.MOVIE_STOP_LINE], None),
            (self.MOVIE[:6] + ["wait 0.3", monkey.MOVIE_STOP_LINE], None),
            (self.MOVIE + [monkey.MOVIE_STOP_LINE], "line 12: movie stop 30: a movie's stop with no movie started"),
            ([monkey.MOVIE_STOP_LINE], "a movie's stop with no movie started"),
            # A MOVIE that starts a movie is pressed just after the shooting screen was seen at
            # rest: read while the top screen still changes over after a boot, a card or a cable
            # (seeds 28616, 28927 and 30660) it starts nothing, and the next press, counted as the
            # stop, starts the movie.
            (["dial LV_OVF_Change off", "wait 0.3", "press MOVIE"],
             "line 6: press MOVIE: MOVIE starting a movie with the shooting screen not seen at rest just before"),
            (["dial LV_OVF_Change off", "wait 0.3", monkey.MOVIE_READY_LINE, "wait 0.3", "press MOVIE"],
             "MOVIE starting a movie with the shooting screen not seen at rest"),
            (["dial LV_OVF_Change off", "wait 0.3", monkey.MOVIE_READY_LINE, "press MOVIE"], None),
            (["remove card vx", "poweroff", "suspended 60", "card sd new sd.img 128", "insert card sd sd.img", "wake",
              'wait mark "Resume 11" 30', 'wait mark "App Start Comp." 30', "dial LV_OVF_Change off", "wait 0.30",
              "press MOVIE"], "MOVIE starting a movie with the shooting screen not seen at rest"),
            # The wait for the shooting screen comes where it can come: not during a movie (its
            # screen records), without the live view, under the PC's cable (its own screen takes
            # the keys, and a press there is counted as a movie that `movie stop` then reads) or
            # after the card's cut; after what may have brought a question of the recovery up,
            # once the screen was seen with none (`answered`); after what may have opened
            # another screen, after the half press.
            (self.MOVIE[:6] + [monkey.MOVIE_READY_LINE], "movie ready 30: a wait for the shooting screen during a movie"),
            ([monkey.MOVIE_READY_LINE], "a wait for the shooting screen during a movie, without the live view"),
            (self.MOVIE + self.ANSWERS + usb + ["dial LV_OVF_Change off", monkey.MOVIE_READY_LINE],
             "with the PC's or the HDMI cable in"),
            # A TV on the HDMI cable may keep playback up through the half press (seed 32025).
            (["dial LV_OVF_Change off", "wait 1", "hdmi plug varied:4", "wait 1", *monkey.HALF_PRESS,
              monkey.MOVIE_READY_LINE], "with the PC's or the HDMI cable in"),
            (["dial LV_OVF_Change off", "wait 1", "hdmi plug varied:4", "wait 1", *monkey.HALF_PRESS, "press MOVIE",
              "wait 0.5", "release MOVIE", "wait 1", monkey.MOVIE_STOP_LINE, "hdmi unplug", *monkey.HALF_PRESS,
              monkey.ANSWERED_LINE, "wait 3", monkey.MOVIE_READY_LINE, "press MOVIE"], None),
            (self.MOVIE + self.ANSWERS + usb + ["press MOVIE", "wait 0.5", "release MOVIE", monkey.MOVIE_STOP_LINE],
             None),
            (["dial LV_OVF_Change off", "wait 1", "card vx crash-after 3", "press MOVIE", "wait 0.5", "release MOVIE",
              "press MOVIE"], None),
            (self.MOVIE + [monkey.MOVIE_READY_LINE],
             "line 12: movie ready 30: a wait for the shooting screen before the screen was seen with no question"),
            (self.MOVIE + ["wait 3", monkey.ANSWERED_LINE, monkey.MOVIE_READY_LINE, "press MOVIE"], None),
            (["dial LV_OVF_Change off", "wait 1", "press menu", "wait 0.2", "release menu", monkey.MOVIE_READY_LINE],
             "a wait for the shooting screen while a screen other than the recording screen may be up"),
            # MOVIE while the card put back may still be mounting ("[Mount]") starts nothing:
            # the random user would not know whether a movie records (seed 3317's shrink). A
            # slow card's writes stretch a computer's card's mount past 4 s (seed 16741's), so
            # no fixed wait is enough: the press comes after the wait for the mount's end.
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx card.img", "press MOVIE"],
             "line 15: press MOVIE: MOVIE while the card put in may still be mounting"),
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx card.img", "wait 1.2", "press MOVIE"],
             "MOVIE while the card put in may still be mounting"),
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx card.img", "wait 1.5", "press MOVIE"],
             "MOVIE while the card put in may still be mounting"),
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx pc.img", "wait 0.1", "wait 5",
                           "press MOVIE"], "MOVIE while the card put in may still be mounting"),
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx card.img", monkey.MOUNTED_LINE,
                           monkey.ANSWERED_LINE, "wait 3", monkey.MOVIE_READY_LINE, "press MOVIE"], None),
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx card.img", monkey.MOUNTED_LINE,
                           "remove card vx", "wait 0.3", "insert card vx pc.img", "wait 2", "press MOVIE"],
             "MOVIE while the card put in may still be mounting"),
            # The wait for a mount's end waits for the mount of the card put in last with the
            # camera on (a second wait returns at once): with the card out or the boot's card, no
            # mount is coming and the line would wait it out.
            (["remove card vx", monkey.MOUNTED_LINE],
             "line 5: mounted 30: a wait for a mount's end with no card put in since"),
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx card.img", monkey.MOUNTED_LINE,
                           "remove card vx", "wait 1", monkey.MOUNTED_LINE],
             "a wait for a mount's end with no card put in since"),
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx card.img", monkey.MOUNTED_LINE,
                           "press up", "wait 1", monkey.MOUNTED_LINE, "release up"], None),
            ([monkey.MOUNTED_LINE], "a wait for a mount's end with no card put in since"),
            (["poweroff", "suspended 60", "remove card vx", "wait 0.3", "insert card vx card.img", "wake",
              'wait mark "Resume 11" 30', monkey.MOUNTED_LINE], "a wait for a mount's end with no card put in since"),
            # A key on the recording screen may open another (RIGHT the flash mode's, with the card
            # out as with it in), where MOVIE only takes the camera back to the recording screen
            # (seed 16741): the random user brings it back with a half press before it starts a
            # movie. A movie key since (a stop) or a half press leaves the recording screen up.
            (["dial LV_OVF_Change off", "wait 1", "press right", "wait 0.5", "release right", "press MOVIE"],
             "line 9: press MOVIE: MOVIE while a screen other than the recording screen may be up"),
            (["dial LV_OVF_Change off", "wait 1", "remove card vx", "press right", "wait 0.85", "release right",
              "wait 0.68", "insert card vx pc.img", *monkey.HALF_PRESS, monkey.MOUNTED_LINE, "press right",
              "wait 0.5", "release right", "press MOVIE"],
             "MOVIE while a screen other than the recording screen may be up"),
            (["dial LV_OVF_Change off", "wait 1", "remove card vx", "press right", "wait 0.85", "release right",
              "wait 0.68", "insert card vx pc.img", *monkey.HALF_PRESS, monkey.MOUNTED_LINE, monkey.MOVIE_READY_LINE,
              "press MOVIE"], None),
            # Playback holds the mount's end of a card that had a movie recorded on it until the
            # recording screen is back (seed 24022): the half press that brings it back comes
            # before the wait for the mount's end, not after.
            (["dial LV_OVF_Change off", "wait 1", "remove card vx", "press right", "wait 0.85", "release right",
              "wait 0.68", "insert card vx pc.img", monkey.MOUNTED_LINE],
             "line 12: mounted 30: a wait for a mount's end while a screen other than the recording screen may be up"),
            (self.MOVIE + ["press play", "wait 0.6", "release play", "remove card vx", "wait 0.2",
                           "insert card vx card.img", monkey.MOUNTED_LINE, *monkey.HALF_PRESS, "press MOVIE"],
             "a wait for a mount's end while a screen other than the recording screen may be up"),
            (self.MOVIE + ["press play", "wait 0.6", "release play", "remove card vx", "wait 0.2",
                           "insert card vx card.img", *monkey.HALF_PRESS, monkey.MOUNTED_LINE, monkey.ANSWERED_LINE,
                           monkey.MOVIE_READY_LINE, "press MOVIE"], None),
            (["dial LV_OVF_Change off", "wait 1", "press menu", "wait 0.2", "release menu", "press S1", "wait 0.2",
              "release S1", monkey.MOVIE_READY_LINE, "press MOVIE"], None),
            (["dial LV_OVF_Change off", "wait 1", monkey.MOVIE_READY_LINE, "press MOVIE", "wait 0.5", "release MOVIE",
              "press up", "wait 0.5", "release up", "wait 1", monkey.MOVIE_STOP_LINE, "wait 3", monkey.ANSWERED_LINE,
              monkey.MOVIE_READY_LINE, "press MOVIE"], None),
            (["dial LV_OVF_Change off", "wait 1", "hdmi plug varied:1", "wait 1", "press MOVIE"],
             "MOVIE while a screen other than the recording screen may be up"),
            # With the PC's cable in, the fixed wait after the card went in stays the rule.
            (self.MOVIE + self.ANSWERS + ["usb plug", "remove card vx", "wait 0.3", "insert card vx card.img",
                                          "wait 1.2", "press MOVIE"], "MOVIE while the card put in may still be mounting"),
            (self.MOVIE + self.ANSWERS + ["usb plug", "remove card vx", "wait 0.3", "insert card vx card.img",
                                          "wait 1.5", "press MOVIE"], None),
            (self.MOVIE + ["remove card vx", "wait 0.3", "insert card vx card.img", "dial LV_OVF_Change on",
                           "press MOVIE"], None),
            (["poweroff", "suspended 60", "remove card vx", "wait 0.3", "insert card vx card.img", "wake",
              'wait mark "Resume 11" 30', "dial LV_OVF_Change off", "wait 1", monkey.MOVIE_READY_LINE, "press MOVIE"],
             None),
        ]
        rows += [
            # The answers at fixed times can come before the questions do (a slow card's writes put
            # off a movie's close, a card's check and its repair by seconds): the cable and the
            # wait for the start come once the screen was seen with no question up (`answered`),
            # which answers what still is (seeds 27006 and 27506).
            (self.MOVIE + self.FIXED_ANSWERS + usb,
             "line 23: usb plug: the cable before the screen was seen with no question of the recovery up"),
            (self.MOVIE + self.FIXED_ANSWERS + [*monkey.ANSWER, "wait 3"] + usb,
             "the cable before the screen was seen with no question of the recovery up"),
            (self.MOVIE + self.FIXED_ANSWERS + [*monkey.ANSWER, "wait 3", monkey.ANSWERED_LINE] + usb, None),
            (self.MOVIE + [monkey.ANSWERED_LINE] + usb, None),
            (self.MOVIE + ["remove card vx", "wait 0.2", "insert card vx pc.img"] + self.FIXED_ANSWERS[:-1]
             + ["wait 1", "usb plug"], "usb plug: the cable before the screen was seen with no question"),
            (self.MOVIE + ["remove card vx", "wait 0.2", "insert card vx pc.img"] + self.FIXED_ANSWERS[:-1]
             + [monkey.ANSWERED_LINE, "wait 1", "usb plug"], None),
            (self.MOVIE + [monkey.ANSWERED_LINE, "poweroff", "suspended 60", "wake", 'wait mark "Resume 11" 30',
                           'wait mark "App Changed" 30', "wait 3", *monkey.ANSWER, "wait 1", *monkey.ANSWER,
                           'wait mark "App Start Comp." 30'],
             "line 26: wait mark \"App Start Comp.\" 30: a wait for the start before the screen was seen"),
            (self.MOVIE + [monkey.ANSWERED_LINE, "poweroff", "suspended 60", "wake", 'wait mark "Resume 11" 30',
                           'wait mark "App Changed" 30', "wait 3", *monkey.ANSWER, "wait 1", *monkey.ANSWER,
                           monkey.ANSWERED_LINE, 'wait mark "App Start Comp." 30'], None),
            (self.MOVIE[:6] + [monkey.ANSWERED_LINE], "answered 30: the recovery's questions answered with SET or an "
                                                     "arrow held, or during a movie"),
            # A card pulled and one put in within the movie's start: the start may go on and the
            # movie record on the card put in, so the answers' wait and the cable come after its
            # stop (seed 52521). Pulled or put in later, the card ended the movie.
            (self.MOVIE[:6] + ["remove card vx", "wait 0.2", "insert card vx card.img", "wait 1", monkey.ANSWERED_LINE],
             "line 14: answered 30: the recovery's questions answered with SET or an arrow held, or during a movie"),
            (self.MOVIE[:6] + ["remove card vx", "wait 0.2", "insert card sd sd.img", "wait 1", "press MOVIE"],
             "line 14: press MOVIE: MOVIE stopping a movie by a count of presses"),
            (self.MOVIE[:6] + ["remove card vx", "wait 0.2", "insert card vx card.img", "wait 1", monkey.MOVIE_STOP_LINE,
                               monkey.ANSWERED_LINE], None),
            (self.MOVIE[:6] + ["wait 3", "remove card vx", "wait 0.2", "insert card vx card.img", "wait 1",
                               monkey.MOVIE_STOP_LINE], "line 15: movie stop 30: a movie's stop with no movie started"),
            (self.MOVIE[:6] + ["remove card vx", "wait 3", "insert card vx card.img", "wait 1", monkey.MOVIE_STOP_LINE],
             "line 14: movie stop 30: a movie's stop with no movie started"),
            (self.MOVIE[:6] + ["remove card vx", "poweroff", "suspended 60", "insert card vx card.img", "wake",
                               'wait mark "Resume 11" 30', monkey.MOVIE_STOP_LINE],
             "line 16: movie stop 30: a movie's stop with no movie started"),
        ]
        for lines, named in rows:
            with self.subTest(lines=lines):
                got = monkey.never_written(self.BOOT + lines)
                if named is None:
                    self.assertIsNone(got)
                else:
                    self.assertIsNotNone(got)
                    self.assertIn(named, got)

    def test_the_random_user_writes_only_what_its_rules_allow(self):
        # The seeds 1 to 400, a movie seed whose stop came with the focus hold held, and one whose
        # card was pulled and put back as its movie started.
        seeds = [(seed, monkey.PROFILES[n % len(monkey.PROFILES)]) for n, seed in enumerate(range(1, 401))]
        for seed, profile in seeds + [(46897, "movie"), (52521, "movie")]:
            with self.subTest(seed=seed, profile=profile):
                self.assertIsNone(monkey.never_written(monkey.generate(seed, 300, profile)))

    def shrunk(self, lines, fails_with):
        """What the shrinker makes of the boot, `lines` and the power-off, with a camera that
        breaks run-ends whenever every line of `fails_with` is in the scenario; and every
        scenario it ran (what it said: self.log)."""
        ran, self.log = [], []
        broken = {"run-ends": ["status 2 (the last line gives 0): scenario: line 9: suspended: the camera did not suspend"]}

        def check_run(args, text, seed, faults, only=None, keep=None):
            ran.append(text.splitlines())
            return (broken if all(line in ran[-1] for line in fails_with) else {}), None

        real, monkey.check_run = monkey.check_run, check_run
        try:
            args = type("Args", (), {"runs": 300, "tries": 1})()
            text = "\n".join(self.BOOT + lines + ["wait 1", "poweroff", "suspended 60"]) + "\n"
            out, _ = monkey.shrink(args, text, 1, "none", "run-ends", monkey.signature(broken, "run-ends"),
                                   log=self.log.append)
        finally:
            monkey.check_run = real
        return out, ran

    def test_a_shrunk_scenario_stays_one_the_random_user_could_write(self):
        # A cable plugged once a movie's questions were answered, a camera that fails with the
        # movie and the cable: the shorter scenarios without the movie's end or without the
        # answers would plug the cable during the movie or over its questions, which the random
        # user never does; they are not run, and the shrunk one keeps the movie's end and its
        # answers (or SET held, which leaves the questions to the camera).
        usb = ["setting USB_CONNECTION 1", "wait 1", "usb plug"]
        out, ran = self.shrunk(self.MOVIE + ["wait 2", "press menu", "wait 0.3", "release menu"] + self.ANSWERS + usb,
                               ["dial LV_OVF_Change off", "press MOVIE", "usb plug"])
        for lines in ran:
            self.assertIsNone(monkey.never_written(lines), lines)
        self.assertIsNone(monkey.never_written(out))
        self.assertEqual(out.count("press MOVIE"), 1, out)
        self.assertIn(monkey.MOVIE_READY_LINE, out)
        self.assertIn(monkey.MOVIE_STOP_LINE, out)
        self.assertTrue(any("the cable during a movie" in line for line in self.log), self.log)
        self.assertNotIn("press menu", out)
        self.assertIn("usb plug", out)
        # A TV plugged after a wake, a camera that fails with the wake and the TV: the suspend
        # stays between the off and the wake (without it the wake, and any wait before it,
        # would come between the off and the suspend).
        out, ran = self.shrunk(["poweroff", "suspended 60", "wait 1", "wake", 'wait mark "Resume 11" 30',
                                'wait mark "App Start Comp." 30', "wait 2", "hdmi plug varied:1", "wait 0.5"],
                               ["wake", "hdmi plug varied:1"])
        for lines in ran:
            self.assertIsNone(monkey.never_written(lines), lines)
        self.assertEqual(out[3:6], ["poweroff", "suspended 60", "wake"], out)
        # A scenario written by hand outside the rules still shrinks.
        out, _ = self.shrunk(["poweroff", "wait 1", "wake", "wait 2", "press menu", "wait 0.3", "release menu",
                              "hdmi plug varied:1"], ["hdmi plug varied:1"])
        self.assertNotIn("press menu", out)


def mkfs(path, mib=32):
    subprocess.run(["truncate", "-s", f"{mib}M", path], check=True)
    subprocess.run(["/sbin/mkfs.fat", "-F", "16", path], check=True, capture_output=True)


def put(image, data, target):
    local = image + ".put"
    with open(local, "wb") as out:
        out.write(data)
    for folder in ("::/DCIM", "::/DCIM/100VXDCF", "::/MP_ROOT", "::/MP_ROOT/100ANV01", "::/AVCHD", "::/AVCHD/BDMV",
                   "::/AVCHD/BDMV/STREAM"):
        subprocess.run(["mmd", "-D", "s", "-i", image, folder], capture_output=True, env=monkey.mtools_env())
    subprocess.run(["mcopy", "-o", "-i", image, local, target], check=True, env=monkey.mtools_env())
    os.unlink(local)


def jpeg(folder):
    ppm = os.path.join(folder, "p.ppm")
    with open(ppm, "wb") as out:
        out.write(b"P6\n16 16\n255\n" + bytes(range(256)) * 3)
    done = subprocess.run(["cjpeg", ppm], capture_output=True, check=True)
    return done.stdout


class CardChecks(Folder):
    """Each check of a card against a card made to break it, and a sound card that passes all."""

    def card(self, name="card.img"):
        image = os.path.join(self.dir, name)
        mkfs(image)
        return image

    def read(self, image):
        work = os.path.join(self.dir, "read-" + os.path.basename(image))
        os.makedirs(work, exist_ok=True)
        return monkey.Card(image, work)

    def test_a_sound_card_passes_every_check(self):
        image = self.card()
        put(image, jpeg(self.dir), "::/DCIM/100VXDCF/DSC00001.JPG")
        card = self.read(image)
        self.assertIn("/DCIM/100VXDCF/DSC00001.JPG", card.files)
        self.assertEqual(monkey.check_card_clean(card), [])
        self.assertEqual(monkey.check_stills(card), [])
        self.assertEqual(monkey.check_movies(card), [])
        self.assertEqual(monkey.check_empty(card), [])
        self.assertEqual(monkey.check_nothing_lost(card, card, False), [])

    def test_each_check_names_what_breaks_it(self):
        picture = jpeg(self.dir)
        rows = [
            ("stills-read", lambda i: put(i, picture[:len(picture) // 2], "::/DCIM/100VXDCF/DSC00002.JPG"),
             monkey.check_stills, "DSC00002.JPG"),
            ("stills-read", lambda i: put(i, b"not a picture" * 100, "::/DCIM/100VXDCF/DSC00003.JPG"),
             monkey.check_stills, "DSC00003.JPG"),
            ("no-empty-file", lambda i: put(i, b"", "::/DCIM/100VXDCF/DSC00004.JPG"), monkey.check_empty,
             "DSC00004.JPG is listed with 0 bytes"),
            ("movies-read", lambda i: put(i, b"\0\0\0\x18ftypmp42" + b"\0" * 200, "::/MP_ROOT/100ANV01/MAH00001.MP4"),
             monkey.check_movies, "MAH00001.MP4"),
        ]
        for invariant, spoil, check, named in rows:
            with self.subTest(invariant=invariant, named=named):
                image = self.card(f"{invariant}-{named[:12]}.img")
                put(image, picture, "::/DCIM/100VXDCF/DSC00001.JPG")
                spoil(image)
                problems = check(self.read(image))
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(named, problems[0])

    def test_the_stills_and_movies_counted_are_those_of_either_cards_layout(self):
        # A Vexa Card keeps its AVCHD tree at its root, an SD card under /PRIVATE: the streams of
        # both are movies the index lists; their databases and clip information are not.
        rows = [("/DCIM/100VXDCF/DSC00001.JPG", True), ("/MP_ROOT/100ANV01/MAH00001.MP4", True),
                ("/AVCHD/BDMV/STREAM/00000.MTS", True), ("/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS", True),
                ("/PRIVATE/AVCHD/BDMV/CLIPINF/00000.CPI", False), ("/PRIVATE/AVCHD/BDMV/INDEX.BDM", False),
                ("/AVF_INFO/AVIN0001.INP", False), ("/Documents/NOTES.TXT", False)]
        for path, counted in rows:
            with self.subTest(path=path):
                self.assertEqual(monkey.user_files({path: 1}) == {path}, counted)

    def test_the_index_lists_a_content_per_still_mp4_and_play_list_and_a_clip_per_stream(self):
        still, mp4 = "/DCIM/100VXDCF/DSC00001.JPG", "/MP_ROOT/100ANV01/MAH00001.MP4"
        vx, sd = "/AVCHD/BDMV/", "/PRIVATE/AVCHD/BDMV/"
        rows = [
            # (kinds of the index's entries, the card's files, its play lists that play something,
            # what breaks: "" nothing)
            (["1", "2", "17", "17"], [still, mp4], 0, ""),
            # Two movies of one play list: one content, two clips.
            (["17", "18", "18"], [vx + "PLAYLIST/00000.MPL", vx + "STREAM/00000.MTS", vx + "STREAM/00001.MTS",
                                  vx + "CLIPINF/00000.CPI", vx + "CLIPINF/00001.CPI"], 1, ""),
            (["17", "17", "18"], [still, sd + "PLAYLIST/00000.MPL", sd + "STREAM/00000.MTS"], 1, ""),
            # A tree made for a movie that never came: its empty play list is no content.
            (["17"], [still, sd + "PLAYLIST/00000.MPL", sd + "INDEX.BDM"], 0, ""),
            (["17", "18"], [vx + "PLAYLIST/00000.MPL", vx + "STREAM/00000.MTS", vx + "STREAM/00001.MTS"], 1,
             "1 AVCHD clips, the card holds 2 AVCHD streams"),
            (["17"], [still, mp4], 0, "1 contents, the card holds 1 stills, 1 MP4 movies and 0 AVCHD play lists"),
            (["17", "17", "18"], [vx + "PLAYLIST/00000.MPL", vx + "STREAM/00000.MTS"], 1,
             "2 contents, the card holds 0 stills, 0 MP4 movies and 1 AVCHD play lists"),
        ]
        for kinds, files, playlists, broken in rows:
            with self.subTest(kinds=kinds, files=files):
                problems = monkey.index_problems("card.img", kinds, {f: 1 for f in files}, playlists)
                self.assertEqual(len(problems), 1 if broken else 0, problems)
                if broken:
                    self.assertIn(broken, problems[0])

    def test_a_play_lists_items_are_counted_from_its_play_list(self):
        def mpls(items):
            # The header (type, version, the play list's place), then the play list: its length,
            # two bytes reserved, the item count.
            return b"MPLS0100" + (58).to_bytes(4, "big") + b"\0" * 46 + (6).to_bytes(4, "big") + b"\0\0" + \
                items.to_bytes(2, "big") + b"\0\0"
        for data, items in ((mpls(2), 2), (mpls(0), 0), (b"MOBJ0100" + b"\0" * 60, None), (b"MPLS", None)):
            with self.subTest(data=data[:4], items=items):
                path = os.path.join(self.dir, "00000.MPL")
                with open(path, "wb") as f:
                    f.write(data)
                self.assertEqual(monkey.play_items(path), items)
        self.assertIsNone(monkey.play_items(os.path.join(self.dir, "none.MPL")))
        self.assertIsNone(monkey.play_items(None))

    def test_a_card_whose_copies_of_the_table_differ_is_not_clean(self):
        image = self.card()
        put(image, jpeg(self.dir), "::/DCIM/100VXDCF/DSC00001.JPG")
        # The second copy of the allocation table made to differ from the first.
        with open(image, "r+b") as f:
            boot = f.read(512)
            reserved = int.from_bytes(boot[14:16], "little")
            per_fat = int.from_bytes(boot[22:24], "little")
            f.seek((reserved + per_fat) * 512 + 40)
            f.write(b"\xAA\xAA")
        problems = monkey.check_card_clean(self.read(image))
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("fsck.fat -n", problems[0])

    def test_a_file_gone_since_the_last_clean_power_off_is_lost_unless_the_person_erased(self):
        kept = self.card("kept.img")
        put(kept, jpeg(self.dir), "::/DCIM/100VXDCF/DSC00001.JPG")
        put(kept, jpeg(self.dir), "::/DCIM/100VXDCF/DSC00002.JPG")
        # An empty stream (a recording cut before its first picture reached the card) holds
        # nothing to lose: the restore removes it.
        put(kept, b"", "::/AVCHD/BDMV/STREAM/00000.MTS")
        now = self.card("now.img")
        put(now, jpeg(self.dir), "::/DCIM/100VXDCF/DSC00001.JPG")
        problems = monkey.check_nothing_lost(self.read(now), self.read(kept), False)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("DSC00002.JPG", problems[0])
        self.assertNotIn("00000.MTS", problems[0])
        self.assertEqual(monkey.check_nothing_lost(self.read(now), self.read(kept), True), [])
        # An empty file held nothing: a movie the card took no data of, which the repair removes.
        put(kept, b"", "::/MP_ROOT/100ANV01/MAH00001.MP4")
        problems = monkey.check_nothing_lost(self.read(now), self.read(kept), False)
        self.assertEqual(len(problems), 1, problems)
        self.assertNotIn("MAH00001.MP4", problems[0])
        lines = ["insert card vx card.img", "poweroff", "suspended 60", "card vx copy kept-card.img", "wake",
                 "press play", "release play", "press del", "release del"]
        self.assertTrue(monkey.erase_after_keep(lines, "card.img"))
        self.assertFalse(monkey.erase_after_keep(lines[:7], "card.img"))
        self.assertFalse(monkey.erase_after_keep(lines[:4] + ["remove card vx"] + lines[4:], "card.img"))

    def test_a_card_behind_a_partition_table_is_read_at_its_partition(self):
        image = os.path.join(self.dir, "mbr.img")
        volume = os.path.join(self.dir, "vol.img")
        mkfs(volume, 16)
        put(volume, jpeg(self.dir), "::/DCIM/100VXDCF/DSC00001.JPG")
        with open(image, "wb") as out, open(volume, "rb") as v:
            mbr = bytearray(512)
            mbr[446 + 4] = 0x06
            mbr[446 + 8:446 + 12] = (32).to_bytes(4, "little")
            mbr[510:512] = b"\x55\xaa"
            out.write(mbr + bytes(512 * 31) + v.read())
        self.assertEqual(monkey.volume_offset(image), 32 * 512)
        card = self.read(image)
        self.assertIn("/DCIM/100VXDCF/DSC00001.JPG", card.files)
        self.assertEqual(monkey.check_card_clean(card), [])


class Faults(Folder):
    def test_the_pc_pulled_in_the_middle_of_its_reads_leaves_a_camera_that_shoots(self):
        # With usb-disconnect at 1 the PC's first read of the lent drive is the moment the cable
        # goes; the camera takes its card back and the next shot is written. Without the fault
        # the PC reads nothing.
        for faults, told in (("usb-disconnect=1", True), (None, False)):
            with self.subTest(faults=faults):
                root = os.path.join(self.dir, "root-" + str(told))
                os.makedirs(os.path.join(root, "nv"))
                with open(os.path.join(root, "nv", "bkup.txt"), "w") as out:
                    out.write("\n".join(monkey.BKUP_LINES) + "\n")
                shot = "press S1\nwait 0.5\npress S2\nwait 0.3\nrelease S2\nrelease S1\nwait 3\n"
                path = os.path.join(self.dir, f"usb-{told}.txt")
                with open(path, "w") as out:
                    out.write("card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                              "setting USB_CONNECTION 1\nwait 1\nusb plug\nwait 2\n" +
                              ("" if told else "usb unplug\n") + "wait 3\n" + shot + "poweroff\nsuspended 60\n")
                env = dict(os.environ, CAMERA_ROOT=root, CAMERA_SCENARIO=path, CAMERA_TIME="virtual", CAMERA_SEED="5",
                           CAMERA_CODEC_PRESET=PRESET)
                env.pop("CAMERA_FAULTS", None)
                if faults:
                    env["CAMERA_FAULTS"] = faults
                done = subprocess.run([CAMERA], env=env, capture_output=True, text=True, timeout=300,
                                      preexec_fn=functools.partial(monkey.camera_child, os.getpid()))
                self.assertEqual(done.returncode, 0, done.stderr[-2000:])
                self.assertEqual("the cable out during the PC's read 1 of /dev/vx" in done.stderr, told)
                card = monkey.Card(os.path.join(root, "media", "card.img"), self.dir)
                self.assertIn("/DCIM/100VXDCF/DSC00001.JPG", card.files)


class Ports(Folder):
    PLUG = re.compile(r"usb plug (ptpip|service) (\d+)$")

    def test_a_cable_plugged_while_another_program_holds_a_port_still_serves(self):
        # A soak's jobs and another checkout's runs share the machine's loopback: a port the
        # scenario named could be held by one of them, and the cable's line then failed
        # ("cannot listen on 127.0.0.1"). The random user's cables take a port the system
        # picks; here each port a scenario names is held while it runs.
        for n, seed in enumerate(range(1, 201)):
            profile = monkey.PROFILES[n % len(monkey.PROFILES)]
            for line in monkey.generate(seed, 300, profile):
                if (m := self.PLUG.match(line)) is not None:
                    self.assertEqual(m.group(2), "0", f"seed {seed} {profile}: {line}")
        for profile in ("general", "cards"):
            lines = monkey.generate(5, 60, profile)
            plugs = [m for m in map(self.PLUG.match, lines) if m is not None]
            self.assertTrue(plugs, profile)
            held = []
            try:
                for m in plugs:
                    if int(m.group(2)) != 0:
                        s = socket.socket()
                        held.append(s)
                        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                        s.bind(("127.0.0.1", int(m.group(2))))
                        s.listen(1)
                root = os.path.join(self.dir, "root-" + profile)
                os.makedirs(os.path.join(root, "nv"))
                with open(os.path.join(root, "nv", "bkup.txt"), "w") as out:
                    out.write("\n".join(monkey.BKUP_LINES) + "\n")
                path = os.path.join(self.dir, profile + ".txt")
                with open(path, "w") as out:
                    out.write("\n".join(lines) + "\n")
                env = dict(os.environ, CAMERA_ROOT=root, CAMERA_SCENARIO=path, CAMERA_TIME="virtual", CAMERA_SEED="5",
                           CAMERA_CODEC_PRESET=PRESET)
                env.pop("CAMERA_FAULTS", None)
                done = subprocess.run([CAMERA], env=env, capture_output=True, text=True, timeout=300,
                                      preexec_fn=functools.partial(monkey.camera_child, os.getpid()))
            finally:
                for s in held:
                    s.close()
            with self.subTest(profile=profile):
                self.assertNotIn("cannot listen", done.stderr)
                self.assertEqual(done.returncode, 0, done.stderr[-2000:])
                self.assertRegex(done.stdout, r"listens on 127\.0\.0\.1:[1-9]\d*")


class SdCardMovies(Folder):
    def test_an_sd_cards_avchd_tree_is_read_as_a_vexa_cards_is(self):
        # An SD card keeps its AVCHD tree under /PRIVATE: the camera's movie there reads in
        # bd_info with its chapter as long as its stream, and a tree spoiled there is named as
        # one at a Vexa Card's root is.
        root = os.path.join(self.dir, "root")
        os.makedirs(os.path.join(root, "nv"))
        with open(os.path.join(root, "nv", "bkup.txt"), "w") as out:
            out.write("\n".join(monkey.BKUP_LINES) + "\n")
        path = os.path.join(self.dir, "movie.txt")
        with open(path, "w") as out:
            out.write("card sd new sd.img 128\ninsert card sd sd.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                      "setting MOVIE_TYPE 1\nwait 1\ndial LV_OVF_Change off\nwait 1\n"
                      "press MOVIE\nwait 0.2\nrelease MOVIE\nwait 4\npress MOVIE\nwait 0.2\nrelease MOVIE\nwait 3\n"
                      "poweroff\nsuspended 60\n")
        env = dict(os.environ, CAMERA_ROOT=root, CAMERA_SCENARIO=path, CAMERA_TIME="virtual",
                   CAMERA_CODEC_PRESET=PRESET)
        env.pop("CAMERA_FAULTS", None)
        done = subprocess.run([CAMERA], env=env, capture_output=True, text=True, timeout=300,
                              preexec_fn=functools.partial(monkey.camera_child, os.getpid()))
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        image = os.path.join(root, "media", "sd.img")
        tree = "/PRIVATE/AVCHD/BDMV"
        sound = monkey.Card(image, self.dir)
        self.assertIn(tree + "/STREAM/00000.MTS", sound.files)
        self.assertGreater(sound.files[tree + "/STREAM/00000.MTS"], 0)
        self.assertEqual(monkey.check_movies(sound), [])

        def mtool(*words):
            subprocess.run(list(words), check=True, capture_output=True, env=monkey.mtools_env())

        def cut_short(volume):
            stream = os.path.join(self.dir, "short.mts")
            mtool("mcopy", "-n", "-i", volume, "::" + tree + "/STREAM/00000.MTS", stream)
            os.truncate(stream, 192 * 100)
            mtool("mcopy", "-o", "-i", volume, stream, "::" + tree + "/STREAM/00000.MTS")
            os.unlink(stream)

        rows = [
            ("clip information gone", lambda v: mtool("mdel", "-i", v, "::" + tree + "/CLIPINF/00000.CPI"),
             "00000.MTS has no clip information"),
            ("database gone", lambda v: mtool("mdel", "-i", v, "::" + tree + "/INDEX.BDM"),
             tree + "/INDEX.BDM missing"),
            ("stream cut short", cut_short, "CLIPINF/00000.CPI gives"),
        ]
        for what, spoil, named in rows:
            with self.subTest(what=what):
                work = os.path.join(self.dir, "read-" + what.replace(" ", "-"))
                os.makedirs(work)
                card = monkey.Card(image, work)
                spoil(card.volume)
                card.files.clear()
                card.list()
                problems = monkey.check_movies(card)
                self.assertTrue(problems, what)
                self.assertIn(named, problems[0])


class Screens(Folder):
    def setUp(self):
        super().setUp()
        try:
            from PIL import Image, ImageDraw, ImageFont
        except ImportError:
            self.skipTest("Pillow missing (Debian's python3-pil)")
        if shutil.which("tesseract") is None:
            self.skipTest("tesseract missing")
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 28)

        def draw(name, text):
            # A panel as the camera's snapshot gives it: light text on a dark ground.
            picture = Image.new("RGB", (640, 480), (17, 17, 34))
            ImageDraw.Draw(picture).text((40, 200), text, font=font, fill=(255, 255, 255))
            picture.save(os.path.join(self.dir, name))

        self.draw = draw

    def test_a_missing_text_on_the_panel_is_seen(self):
        for text, named in (("[!STRID]", "missing text"), ("Shots left %d", "unfilled placeholder"),
                            ("Battery 100%", None)):
            with self.subTest(text=text):
                for old in os.listdir(self.dir):
                    os.unlink(os.path.join(self.dir, old))
                self.draw("snap-001.png", text)
                problems = monkey.check_screens(self.dir)
                if named is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(named, problems[0])

    def test_the_snapshots_of_a_run_are_read_together_and_a_screen_seen_before_is_not_read_again(self):
        # Texts no other case draws, so that no screen of them was read before in this process.
        screens = {"snap-001.png": "[!STRID] 4127", "snap-002.png": "Quality 4127",
                   "snap-003.png": "Frames %d of 4127", "snap-004.png": "[!STRID] 4127"}
        for name, text in screens.items():
            self.draw(name, text)
        digests = {}
        for name in screens:
            with open(os.path.join(self.dir, name), "rb") as f:
                digests[name] = hashlib.sha1(f.read()).hexdigest()
        # The process's reads of these screens go with the case (none is there before it).
        for digest in digests.values():
            monkey.SCREEN_TEXTS.pop(digest, None)
            self.addCleanup(monkey.SCREEN_TEXTS.pop, digest, None)
        reads = []
        real_sh = monkey.sh

        def sh(command, cwd=None, timeout=300):
            if command[0] == "tesseract":
                reads.append(command[1])
            return real_sh(command, cwd, timeout)

        with unittest.mock.patch.object(monkey, "sh", sh):
            problems = monkey.check_screens(self.dir)
            # One run of tesseract for the three screens (the fourth shows the first again),
            # each named by the first snapshot that shows it, as a run of its own names it.
            self.assertEqual(len(reads), 1, reads)
            self.assertEqual(len(problems), 2, problems)
            self.assertTrue(problems[0].startswith("snap-001.png shows a missing text"), problems)
            self.assertTrue(problems[1].startswith("snap-003.png shows an unfilled placeholder"), problems)
            self.assertEqual(sorted(os.listdir(self.dir)), sorted(screens), "the list of pictures is gone")
            for name in screens:
                status, out, err = real_sh(["tesseract", os.path.join(self.dir, name), "stdout", "--psm", "11"])
                self.assertEqual(status, 0, err)
                self.assertEqual(monkey.SCREEN_TEXTS[digests[name]], out, f"{name} read as a run of its own reads it")
            # The same screens again (another run's snapshots): none is read again.
            del reads[:]
            os.rename(os.path.join(self.dir, "snap-002.png"), os.path.join(self.dir, "snap-009.png"))
            self.assertEqual(monkey.check_screens(self.dir), problems)
            self.assertEqual(reads, [])


class RunsFolder(unittest.TestCase):
    # A runner ended at once (as a CTest time-out or a killed soak ends it): its runs' folder
    # goes, and so do the cameras it started.
    RUNNER = """
import functools, os, subprocess, sys, tempfile
sys.path.insert(0, sys.argv[1])
import monkey
folder = monkey.runs_folder()
os.makedirs(os.path.join(tempfile.mkdtemp(prefix="camera-test-monkey-", dir=folder), "root", "media"))
child = subprocess.Popen(["sleep", "60"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         preexec_fn=functools.partial(monkey.camera_child, os.getpid()))
print(folder, child.pid, flush=True)
os.kill(os.getpid(), 9)
"""

    def test_a_killed_runner_leaves_neither_its_folder_nor_its_cameras(self):
        done = subprocess.run([sys.executable, "-c", self.RUNNER, os.path.dirname(os.path.abspath(monkey.__file__))],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, -9, done.stderr)
        folder, camera = done.stdout.split()

        def running():
            try:
                with open(f"/proc/{camera}/stat") as f:
                    return f.read().rsplit(")", 1)[1].split()[0] != "Z"  # a zombie has ended
            except OSError:
                return False

        def end():
            if running():
                os.kill(int(camera), signal.SIGKILL)

        self.addCleanup(end)
        for _ in range(100):
            if not running() and not os.path.exists(folder):
                break
            time.sleep(0.05)  # real time: the watcher's and the kernel's work
        self.assertFalse(running(), "the camera outlived its runner")
        if folder == tempfile.gettempdir():
            self.skipTest("no room in /dev/shm: the runs go in the temporary folder")
        self.assertTrue(folder.startswith("/dev/shm/camera-monkey-runs-"), folder)
        self.assertFalse(os.path.exists(folder), "the runs' folder outlived its runner")


class KeptScenarios(Folder):
    def test_a_kept_file_runs_as_written_and_one_the_camera_refuses_breaks_its_invariant(self):
        # A problem quoted from a reader may span lines (ffprobe names its file on a line of its
        # own): the header keeps it on one, so the kept file is the scenario and its comments.
        # A file the camera's check refuses runs nothing, so it holds no invariant it names.
        body = ["card vx new card.img 256", "insert card vx card.img", 'wait mark "drawsrv" 10', "wait 1", "end"]
        what = "sd.img: MAH00004.MP4: ffprobe: moov atom not found\n/tmp/x/read/sd.img-0ff.mp4: Invalid data"
        rows = [
            # (the file's lines after the header, check's status, what it prints)
            (body, 0, "movies-read holds"),
            (body[:3] + ["/tmp/x/read/sd.img-0ff.mp4: Invalid data"] + body[3:], 1, "movies-read BROKEN"),
        ]
        for n, (lines, status, said) in enumerate(rows):
            with self.subTest(lines=lines):
                path = monkey.write_found(os.path.join(self.dir, f"found-{n}"), lines, 7, "movie", "none",
                                          "movies-read", what)
                with open(path) as f:
                    kept = f.read().splitlines()
                self.assertEqual(len(kept), 3 + len(lines))
                self.assertTrue(all(l.startswith("# ") for l in kept[:3]), kept[:3])
                self.assertEqual(kept[3:], lines)
                done = subprocess.run([sys.executable, monkey.__file__, "check", path, "--camera", CAMERA],
                                      capture_output=True, text=True, timeout=300)
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
                self.assertIn(said, done.stdout)

    def test_a_run_is_kept_in_a_folder_made_for_it_and_no_fifo_is_copied(self):
        # --keep names a folder that need not be there, nor its parents; checking several files
        # keeps each run in it under the file's name. Each kept root holds the card it ran with.
        body = ["card vx new card.img 256", "insert card vx card.img", 'wait mark "drawsrv" 10', "wait 1", "end"]
        files = [monkey.write_found(os.path.join(self.dir, f"found-{seed}"), body, seed, "movie", "none",
                                    "run-ends", "kept") for seed in (7, 8)]
        rows = [
            # (the files checked, the folder asked for, where each run's card is kept)
            (files[:1], os.path.join(self.dir, "a", "b", "kept"), [os.path.join("a", "b", "kept")]),
            (files, os.path.join(self.dir, "c", "kept"),
             [os.path.join("c", "kept", os.path.basename(f)) for f in files]),
        ]
        for checked, keep, kept in rows:
            with self.subTest(keep=keep):
                done = subprocess.run([sys.executable, monkey.__file__, "check", *checked, "--keep", keep,
                                       "--camera", CAMERA], capture_output=True, text=True, timeout=300)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                for folder in kept:
                    self.assertTrue(os.path.isfile(os.path.join(self.dir, folder, "root", "media", "card.img")),
                                    folder)
        # Onto another file system the folder is copied: files, folders and links, never the FIFO.
        run = os.path.join(self.dir, "run")
        os.makedirs(os.path.join(run, "root", "tmp"))
        with open(os.path.join(run, "run.out"), "w") as out:
            out.write("told\n")
        os.mkfifo(os.path.join(run, "root", "tmp", "test_fifo"))
        os.symlink("run.out", os.path.join(run, "link"))
        # A camera's RAM as its run leaves it: a few written pages in a file of holes.
        ram = os.path.join(run, "root", "ram.bin")
        with open(ram, "wb") as out:
            out.truncate(64 << 20)
            out.seek(32 << 20)
            out.write(b"written" * 1000)
        keep = os.path.join(self.dir, "d", "kept")
        other = OSError(errno.EXDEV, os.strerror(errno.EXDEV))
        with unittest.mock.patch.object(monkey.os, "rename", side_effect=other):
            monkey.keep_folder(run, keep)
        with open(os.path.join(keep, "run.out")) as f:
            self.assertEqual(f.read(), "told\n")
        self.assertEqual(os.readlink(os.path.join(keep, "link")), "run.out")
        self.assertTrue(os.path.isdir(os.path.join(keep, "root", "tmp")))
        self.assertFalse(os.path.lexists(os.path.join(keep, "root", "tmp", "test_fifo")))
        with open(ram, "rb") as f, open(os.path.join(keep, "root", "ram.bin"), "rb") as g:
            self.assertEqual(f.read(), g.read())
        copied = os.stat(os.path.join(keep, "root", "ram.bin"))
        self.assertLess(copied.st_blocks * 512, 1 << 20, "the holes were written")


class Soak(Folder):
    # A soak whose runs all end in the runner's own error (no tool beside the camera) has tried
    # nothing: it says so and fails, never a table of nothing broken.
    def test_seeds_without_a_result_fail_the_soak(self):
        camera = os.path.join(self.dir, "main", "camera_main")
        os.makedirs(os.path.dirname(camera))
        with open(camera, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(camera, 0o755)
        soak = os.path.join(os.path.dirname(os.path.abspath(monkey.__file__)), "..", "..", "scripts", "soak.sh")
        done = subprocess.run(["bash", soak, "--seeds", "2", "--first", "1", "--jobs", "2", "--camera", camera,
                               "--out", os.path.join(self.dir, "soak")], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r"seeds without result +2 ")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    CAMERA = sys.argv.pop(1)
    unittest.main()
