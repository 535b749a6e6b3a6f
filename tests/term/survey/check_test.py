"""The terminal survey's own logic, without a terminal: what counts as a
difference, which accepted entries hold, reading the queue and the input
panel off the screen, and the recorder's frames."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

# No compiled copy left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_survey as survey  # noqa: E402

try:
    import pty_recorder  # the recorder's screen is pyte's
except ImportError:
    pty_recorder = None

ESC = b"\x1b"

# press -> (make code, modifier, what the BIOS stores)
REFERENCE = {
    "Up": (72, "-", ((0xE0, 0x48),)),
    "KP_Up": (72, "-", ((0x00, 0x48),)),
    "shift+Insert": (82, "S", ((0xE0, 0x52),)),
    "shift+KP_Insert": (82, "S", ((0x30, 0x52),)),
    "alt+a": (30, "A", ((0x00, 0x1E),)),
    "1": (2, "-", ((0x31, 0x02),)),
    "ctrl+1": (2, "C", ()),
    "alt+Home": (71, "A", ((0x00, 0x97),)),
    "alt+KP_Home": (71, "A", ((0x07, 0x00),)),
    "x": (45, "-", ((0x78, 0x2D),)),
    "ctrl+Tab": (15, "C", ((0x00, 0x94),)),
    "ctrl+q": (16, "C", ((0x11, 0x10),)),
    "alt+3": (4, "A", ((0x00, 0x7A),)),
    "alt+o": (24, "A", ((0x00, 0x18),)),
    "alt+Escape": (1, "A", ((0xF0, 0x01),)),
    "alt+space": (57, "A", ((0x20, 0x39),)),
}

# press -> (what typeahead stored, what the terminal sent)
RESULTS = {
    # The grey key sends what the pad key sends; typeahead stores the pad's.
    "Up": (((0x00, 0x48),), ESC + b"[A"),
    "KP_Up": (((0x00, 0x48),), ESC + b"[A"),
    # The terminal keeps the key for itself.
    "shift+Insert": ((), b""),
    # ... or pastes for it, here an empty selection, marked as a paste.
    "shift+KP_Insert": ((), ESC + b"[200~" + ESC + b"[201~"),
    # Alt setting the eighth bit: the character a key of another layout
    # types, stored as typeahead stores it typed (code page 437's code), or
    # nothing where the code page lacks it (³, and the no-break space, which
    # only looks like the code page's blank 0xFF).
    "alt+a": (((0xA0, 0x00),), b"\xc3\xa1"),
    "alt+3": ((), b"\xc2\xb3"),
    "alt+space": ((), b"\xc2\xa0"),
    # ... but not a character the code page has and typeahead dropped, nor a
    # control character, which no layout types.
    "alt+o": ((), b"\xc3\xaf"),
    "alt+Escape": ((), b"\xc2\x9b"),
    # Two presses, the same bytes.
    "1": (((0x31, 0x02),), b"1"),
    "ctrl+1": (((0x31, 0x02),), b"1"),
    # Shared bytes, but typeahead stores what neither press stores.
    "alt+Home": ((), ESC + b"[1;3H"),
    "alt+KP_Home": ((), ESC + b"[1;3H"),
    "x": (((0x78, 0x2D),), b"x"),
    # The kitty protocol: the terminal keeps Tab, only Ctrl goes down and up;
    # with a key between, the key is there to tell.
    "ctrl+Tab": ((), ESC + b"[57442u" + ESC + b"[57442;5:3u"),
    "ctrl+q": ((), ESC + b"[57442u" + ESC + b"[113;5u" + ESC + b"[57442;5:3u"),
}


class Judging(unittest.TestCase):
    def judgement(self, press, accepted=None, commands=None):
        accepted = {press: accepted} if accepted is not None else {}
        for j in survey.judge(REFERENCE, RESULTS, commands or {}, accepted):
            if j.press == press:
                return j
        self.fail("no judgement for " + press)

    def test_results(self):
        cases = [
            ("Up", "wrong"),
            ("shift+Insert", "lost"),
            ("ctrl+1", "stored"),
            ("x", "exact"),
        ]
        for press, result in cases:
            with self.subTest(press=press):
                self.assertEqual(self.judgement(press).result, result)

    def test_accepted_entries(self):
        # press, accepted entry (bytes, reason) or None, the failure's words
        # or None for a pass
        cases = [
            ("Up", (ESC + b"[A", "as the pad's"), None),
            ("Up", None, "not accepted"),
            ("Up", (ESC + b"OA", "as the pad's"), "accepted for bytes 1b4f41"),
            ("shift+Insert", (b"", "the terminal pastes"), None),
            ("shift+Insert", (b"\x1b[2;2~", "the terminal pastes"), "the terminal sent -"),
            ("alt+a", (b"\xc3\xa1", "as typed"), None),
            ("alt+o", (b"\xc3\xaf", "as typed"), "tell it apart"),
            ("ctrl+1", (b"1", "as 1"), None),
            ("alt+Home", (ESC + b"[1;3H", "as the pad's"), "tell it apart"),
            ("alt+KP_Home", (ESC + b"[1;3H", "as the grey key"), "tell it apart"),
            ("x", (b"x", "stale"), "arrives now"),
            ("x", None, None),
        ]
        for press, entry, failure in cases:
            with self.subTest(press=press, entry=entry):
                j = self.judgement(press, entry)
                if failure is None:
                    self.assertIsNone(j.failure)
                else:
                    self.assertIn(failure, j.failure or "")

    def test_a_press_that_starts_a_command_fails_even_when_accepted(self):
        j = self.judgement("shift+Insert", (b"", "pastes"), {"shift+Insert": "help"})
        self.assertIn("started a command", j.failure)

    def test_look_alikes(self):
        cases = [
            ("Up", "as KP_Up"),
            ("shift+Insert", "nothing sent"),
            ("shift+KP_Insert", "a paste: the terminal kept the key"),
            ("ctrl+1", "as 1"),
            ("alt+a", "as U+00E1 typed"),
            ("alt+3", "as U+00B3 typed"),
            ("alt+space", "as U+00A0 typed"),
            ("alt+o", None),
            ("alt+Escape", None),
            ("alt+Home", None),
            ("ctrl+Tab", "only its modifiers sent"),
            ("ctrl+q", None),
        ]
        for press, why in cases:
            with self.subTest(press=press):
                self.assertEqual(survey.look_alike(press, RESULTS, REFERENCE), why)


class OtherLayouts(unittest.TestCase):
    """A terminal may name characters the PC's layout has not there: no
    program could store those as the PC does, but with Ctrl or Alt, which
    make control codes and the BIOS's keystrokes of any key."""

    REFERENCE = {"108+10": (2, "G", ((0x7C, 0x02),)), "108+24": (16, "G", ((0x40, 0x10),)),
                 "21,54": (46, "-", ((0x87, 0x2E),)), "ctrl+24": (16, "C", ((0x11, 0x10),)),
                 "108+11,24": (16, "-", ((0x7E, 0x10), (0x61, 0x1E))),
                 "24": (16, "-", ((0x71, 0x10),))}
    RESULTS = {"108+10": (((0x00, 0x78),), b"\x1b[57453u\x1b[185::49u\x1b[185::49;1:3u"),
               "108+24": ((), b"\x1b[57453u\x1b[64::113u"),
               "21,54": (((0x27, 0x2E), (0x63, 0x2E)), "\u0107".encode()),
               "ctrl+24": (((0x01, 0x1E),), b"\x1b[97;5u"),
               "108+11,24": (((0x7E, 0x03), (0x61, 0x1E)), b"~a"),
               "24": (((0x71, 0x1E),), b"q")}

    def test_characters_the_x_layout_types(self):
        cases = [("108+10", "the X layout types U+00B9"), ("108+24", None),
                 ("21,54", "the X layout types U+0107"), ("ctrl+24", None),
                 ("108+11,24", "a dead key on one layout only"), ("24", None)]
        for press, why in cases:
            with self.subTest(press=press):
                self.assertEqual(survey.look_alike(press, self.RESULTS, self.REFERENCE), why)

    def test_every_layouts_accepted_entries_are_in_its_reference(self):
        here = os.path.dirname(os.path.abspath(__file__))
        for layout in survey.LAYOUTS:
            reference = survey.read_reference(
                os.path.join(here, "dosbox_reference_%s.txt" % layout))
            for presses in ("subset_%s.txt" % layout, ) + tuple(
                    "accepted_%s_%s.txt" % (t, layout) for t in ("xterm", "kitty")):
                path = os.path.join(here, presses)
                listed = survey.read_accepted(path) if presses.startswith("accepted") else \
                    list(survey.data_lines(path))
                self.assertEqual([p for p in listed if p not in reference], [], presses)


class Companions(unittest.TestCase):
    """A press DOSBox keeps (Alt-Enter) is surveyed to be looked like, never
    judged itself."""

    REFERENCE = {"alt+KP_Enter": (28, "A", ((0x00, 0xA6),))}
    COMPANIONS = {"alt+Return": (28, "A", ((0x00, 0x1C),))}
    RESULTS = {"alt+KP_Enter": (((0x00, 0x1C),), ESC + b"\r"),
               "alt+Return": (((0x00, 0x1C),), ESC + b"\r")}

    def test_a_press_like_a_companion_is_one_no_program_could_tell_apart(self):
        known = dict(self.REFERENCE, **self.COMPANIONS)
        judged = survey.judge(known, self.RESULTS, {}, {}, self.COMPANIONS)
        self.assertEqual([j.press for j in judged], ["alt+KP_Enter"])
        self.assertEqual(judged[0].look_alike, "as alt+Return")
        without = survey.judge(self.REFERENCE, {"alt+KP_Enter": self.RESULTS["alt+KP_Enter"]},
                               {}, {})
        self.assertIsNone(without[0].look_alike)


class NumLock(unittest.TestCase):
    """With Num Lock on the PC's pad types digits, Shift making them the
    cursor keys again; a press sent as it is with Num Lock off is one no
    program could tell apart."""

    REFERENCE = {
        "KP_Home": (71, "-", ((0x00, 0x47),)),
        "shift+KP_Home": (71, "S", ((0x37, 0x47),)),
        "ctrl+KP_Home": (71, "C", ((0x00, 0x77),)),
        "alt+KP_Home": (71, "A", ((0x07, 0x00),)),
        "Home": (71, "-", ((0xE0, 0x47),)),
        "KP_Multiply": (55, "-", ((0x2A, 0x37),)),
        "shift+KP_Multiply": (55, "S", ((0x2A, 0x37),)),
    }

    def test_the_reference_with_num_lock_on(self):
        turned = survey.with_num_lock(self.REFERENCE)
        cases = [
            ("KP_Home", ((0x37, 0x47),)),
            ("shift+KP_Home", ((0x00, 0x47),)),
            ("ctrl+KP_Home", ((0x00, 0x77),)),
            ("alt+KP_Home", ((0x07, 0x00),)),
            ("Home", ((0xE0, 0x47),)),
            ("shift+KP_Multiply", ((0x2A, 0x37),)),
        ]
        for press, stored in cases:
            with self.subTest(press=press):
                self.assertEqual(turned[press][2], stored)

    def test_a_press_sent_as_with_num_lock_off(self):
        sent = ESC + b"[1;2H"
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "sent.tsv")
            survey.write_results(path, {"shift+KP_Home": (((0x37, 0x47),), sent)}, {})
            elsewhere = survey.num_lock_off(self.REFERENCE, path)
        self.assertEqual(elsewhere, {"shift+KP_Home with Num Lock off": (sent, ((0x37, 0x47),))})
        turned = survey.with_num_lock(self.REFERENCE)
        # stored, sent, why
        cases = [
            (((0x37, 0x47),), sent, "as shift+KP_Home with Num Lock off"),
            (((0xE0, 0x47),), sent, None),
            (((0x37, 0x47),), ESC + b"[1;2F", None),
        ]
        for stored, bytes_sent, why in cases:
            with self.subTest(stored=stored, sent=bytes_sent):
                results = {"shift+KP_Home": (stored, bytes_sent)}
                self.assertEqual(survey.look_alike("shift+KP_Home", results, turned, elsewhere),
                                 why)


class TakenPresses(unittest.TestCase):
    def test_a_press_the_terminal_takes_is_not_made(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "accepted.txt")
            with open(path, "w") as f:
                f.write("alt+s taken starts a search\nUp 1b5b41 as the pad's\n")
            accepted = survey.read_accepted(path)
        self.assertEqual(accepted["alt+s"], (None, "starts a search"))
        presses = survey.presses_to_survey(REFERENCE | {"alt+s": (31, "A", ())}, None, accepted)
        self.assertNotIn("alt+s", presses)
        self.assertIn("Up", presses)


def live_screen(head, tail, slots):
    """The rows of typeahead's live display with these addresses and slots."""
    rows = [" " * 80 for _ in range(25)]
    rows[0] = ("Buffer head is at %4d / &H%3X" % (head, head)).ljust(80)
    rows[2] = ("Buffer tail is at %4d / &H%3X" % (tail, tail)).ljust(80)
    for i in range(16):
        address = 1054 + 2 * i
        first, second = slots.get(address, (0, 0))
        # As typeahead shows them: "1054 41E    1    1    97  30   a ..."
        rows[6 + i] = ("%4d %3X%5d%5d%6d%4d" % (address, address, i + 1, i + 1, first,
                                                 second)).ljust(80)
    return rows


class ReadingTheScreen(unittest.TestCase):
    def test_queue(self):
        cases = [
            ("empty", 1060, 1060, {}, ()),
            ("two", 1054, 1058, {1054: (97, 30), 1056: (0, 72)}, ((97, 30), (0, 72))),
            ("round the end", 1082, 1056, {1082: (1, 2), 1084: (3, 4), 1054: (5, 6)},
             ((1, 2), (3, 4), (5, 6))),
        ]
        for name, head, tail, slots, queue in cases:
            with self.subTest(name):
                self.assertEqual(survey.Screen(live_screen(head, tail, slots)).queue(), queue)

    def test_not_the_live_display(self):
        help_rows = [" " * 80] * 25
        help_rows[5] = survey.HELP_TEXT.ljust(80)
        screen = survey.Screen(help_rows)
        self.assertIsNone(screen.queue())
        self.assertTrue(screen.shows_help())


HERE = os.path.dirname(os.path.abspath(__file__))


def golden_rows(name, columns):
    """A golden screen of the real program (tests/golden), its rows as pyte
    gives them: the whole width, the milliseconds (there "#") as 0."""
    with open(os.path.join(HERE, "..", "..", "golden", name + ".txt"), encoding="utf-8") as f:
        rows = [line.rstrip("\n")[3:-1].ljust(columns) for line in f]
    return [row.replace("#  ", "0  ") for row in rows]


class ReadingTheFramedScreenAndThePanel(unittest.TestCase):
    """At 130x30 the PC's screen is framed, a row and a column in, the
    panel beside it (tests/golden/panel_130x30.txt: after T, y, Up, F5,
    Alt with pad 6 and pad 5 ended by x, a-i to a full buffer, j refused)."""

    def test_the_slot_table_wherever_it_is(self):
        queued = survey.Screen(golden_rows("panel_130x30", 130)).queued()
        self.assertEqual(len(queued), 15)
        self.assertEqual(queued[:3], ((1054, (84, 20)), (1056, (121, 21)), (1058, (224, 72))))
        self.assertEqual(queued[-1], (1082, (105, 23)))

    def test_the_panel_lines_and_what_they_say(self):
        header, lines = survey.panel_view(golden_rows("panel_130x30", 130))
        self.assertEqual(header, "XTerm(379) · modifyOtherKeys 2, metaSendsEscape, keypad")
        events = [survey.panel_event(line) for line in lines]
        self.assertEqual(events[:3], [
            (ESC + b"O3u", ()),
            (b"x", ((0x41, 0x00, 1062), (0x78, 0x2D, 1064))),  # on the line's second row
            (b"a", ((0x61, 0x1E, 1066),)),
        ])
        self.assertEqual(events[-1], (b"j", ()))
        self.assertEqual(len(events), 12)

    def test_no_lines_where_the_panel_shows_its_help_or_is_not_there(self):
        self.assertIsNone(survey.panel_view(golden_rows("panel_130x30_help", 130)))
        self.assertIsNone(survey.panel_view(golden_rows("panel_80x25", 80)))

    def test_lines_as_laid_out_on_a_narrow_panel(self):
        row = lambda text: text.ljust(47)  # noqa: E731
        cases = [
            # The bytes too wide for the milliseconds' row.
            ([row("    3"), row("      1b 5b 35 37 34 34 31 3b 32 3a 33 75"),
              row("      ^[[57441;2:3u  Left Shift release  AA"), row("      shift state only")],
             (ESC + b"[57441;2:3u", ())),
            # The space's text is a space.
            ([row("    0  20     Space  39 B9  stored 20 39 at 1060")],
             (b" ", ((0x20, 0x39, 1060),))),
            # A pause has no bytes and no text.
            ([row("  999  -  Alt + pad entry, a second after its last digit"),
              row("      -  stored 41 00 at 1056")], (b"", ((0x41, 0x00, 1056),))),
            # A field cut at the panel's edge does not show the bytes whole.
            ([row("    0"), row("      1b 5b 3f 36 34 3b 31 3b 32 3b 36 3b 39 3~"),
              row("      ^[[?64;1;2;6;9;15;16;17;18;21;22;28c"), row("      answer  -  noted")],
             (None, ())),
        ]
        for rows, event in cases:
            with self.subTest(rows[0]):
                self.assertEqual(survey.panel_event("\n".join(rows)), event)


class FollowingThePanel(unittest.TestCase):
    @staticmethod
    def frame(*keys, help_text=None):
        """The rows of a frame at 130x30 whose panel shows a line for each
        letter key, or its help."""
        rows = ["kitty(0.26.5) · kitty protocol, flags 15", survey.LEGEND]
        rows += [help_text] if help_text else [
            "%5d  %02x  %s  %s  %02X  nothing stored" % (len(key), ord(key), key, key.upper(),
                                                          ord(key) - 0x50) for key in keys]
        return [" " * 83 + r.ljust(47) for r in rows + [""] * (30 - len(rows))]

    def test_each_line_once_in_order_across_the_moves_up_and_the_help(self):
        panel = survey.Panel()
        frames = [
            self.frame(),
            self.frame("a", "b"),
            self.frame("a", "b", "c"),
            self.frame("c", "d"),  # up, c still shown
            self.frame("c", "d", "e"),
            self.frame(help_text="This panel is the way in: one line per event,"),
            self.frame("f", "g"),  # up, none of those before shown
        ]
        for rows in frames:
            panel.add_frame(rows)
        self.assertEqual(b"".join(survey.panel_event(line)[0] for line in panel.lines),
                         b"abcdefg")
        self.assertEqual(panel.header, "kitty(0.26.5) · kitty protocol, flags 15")


@unittest.skipUnless(pty_recorder, "the recorder needs pyte")
class TheRecordersFrames(unittest.TestCase):
    def test_each_frame_begun_and_ended_once_its_end_has_come_whole(self):
        begin, end = pty_recorder.BEGIN_FRAME, pty_recorder.END_FRAME
        reads = [begin + b"\x1b[1;1Hone" + end + begin + b"\x1b[1;1Htwo" + end[:3],
                 end[3:] + begin + b"\x1b[1;1Hsame" + end[:5],
                 end[5:] + begin + b"\x1b[1;1Hsame" + end + begin + b"\x1b[1;1Hhalf",
                 # The way out ends a frame it never began.
                 end + b"\x1b[1;1Hgone" + end]
        with tempfile.TemporaryDirectory() as work:
            recorder = pty_recorder.Recorder(os.path.join(work, "control"),
                                             os.path.join(work, "input.log"), ["true"],
                                             hold=True, size=(10, 2), frames=True)
            self.addCleanup(recorder.close)
            read_end, write_end = os.pipe()
            self.addCleanup(os.close, read_end)
            self.addCleanup(os.close, write_end)
            recorder.master = read_end
            output = os.dup(1)
            self.addCleanup(os.close, output)
            with open(os.devnull, "w") as null:
                os.dup2(null.fileno(), 1)  # the terminal's side
            try:
                for data in reads:
                    os.write(write_end, data)
                    recorder.from_program()
            finally:
                os.dup2(output, 1)
            frames = recorder.answer("state 0")["frames"]
        self.assertEqual([rows[0].rstrip() for rows in frames], ["one", "two", "same", "half"])
        self.assertEqual(recorder.answer("state 0")["frames"], [])


class EndOfAPress(unittest.TestCase):
    def test_the_marker_only_once_all_of_it_has_come(self):
        kitty_a = ESC + b"[97u"
        kitty_a_up = ESC + b"[97;1:3u"
        press = ESC + b"[2;2~"
        # sent, whether releases are reported, where the marker starts
        cases = [
            (press + b"a", False, len(press)),
            (press + kitty_a, False, len(press)),
            (press + kitty_a, True, -1),  # its release still to come
            (press + kitty_a + kitty_a_up, True, len(press)),
            (kitty_a_up + press + kitty_a + kitty_a_up, True, len(kitty_a_up + press)),
            (press, True, -1),
            (b"", False, -1),
        ]
        for sent, releases, at in cases:
            with self.subTest(sent=sent, releases=releases):
                self.assertEqual(survey.key_sent(sent, b"a", releases), at)

    def test_a_sequence_the_program_may_still_complete(self):
        cases = [
            (ESC, True),
            (ESC + ESC, True),
            (ESC + b"[", True),
            (ESC + b"[1;5", True),
            (ESC + b"O", True),
            (ESC + b"[A", False),
            (ESC + b"OQ", False),
            (ESC + b"[97;1:3u", False),
            (ESC + b"[23$", False),  # rxvt's Shift-F11
            (ESC + b"[$", True),
            (ESC + b"x", False),
            (b"x", False),
        ]
        for sent, unfinished in cases:
            with self.subTest(sent=sent):
                self.assertEqual(survey.sequence_unfinished(sent), unfinished)


class FakeSession:
    """The terminal and typeahead as the survey sees them: each key sends its
    letter and typeahead stores it at once, F1 empties the buffer; a marker
    key (a or b behind a press) is lost as often as `lose` says."""

    SLOTS = {"a": (0x61, 0x1E), "b": (0x62, 0x30), "x": (0x78, 0x2D)}

    def __init__(self, lose):
        self.sent, self.queue, self.lose = b"", [], lose

    def press(self, key):
        if key == "F1":
            self.sent += ESC + b"OP"
            self.queue = []
            return
        self.sent += key.encode()
        if key in "ab" and len(self.queue) > 1 and self.lose:
            self.lose -= 1
            return
        self.queue.append(self.SLOTS[key])

    @staticmethod
    def dead_in_x(press):
        return False

    def state(self, offset=0):
        slots = {1054 + 2 * i: slot for i, slot in enumerate(self.queue)}
        return survey.State({"length": len(self.sent), "input": self.sent[offset:].hex(),
                             "screen": live_screen(1054, 1054 + 2 * len(self.queue), slots),
                             "exited": None, "reporting": None})


class MeasuredAgain(unittest.TestCase):
    def setUp(self):
        limit = survey.STEP_LIMIT
        survey.STEP_LIMIT = 0.05
        self.addCleanup(setattr, survey, "STEP_LIMIT", limit)

    def test_a_press_whose_end_is_not_told_is_measured_once_more_and_named(self):
        s = survey.Survey(FakeSession(lose=1), releases=False)
        said = io.StringIO()
        with contextlib.redirect_stdout(said):
            results, commands = s.run(["x"])
        self.assertEqual(results, {"x": (((0x78, 0x2D),), b"x")})
        self.assertEqual(s.retried, ["x"])
        self.assertIn("measured again: x", said.getvalue())

    def test_the_second_time_is_final(self):
        s = survey.Survey(FakeSession(lose=2), releases=False)
        with self.assertRaises(survey.SurveyFault), contextlib.redirect_stdout(io.StringIO()):
            s.run(["x"])


class TheLog(unittest.TestCase):
    """typeahead's --log against what the survey measured."""

    def problems(self, lines, results, reporting=None):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            f.write("".join(survey.json.dumps(line) + "\n" for line in lines))
        try:
            return survey.log_problems(f.name, results, {}, reporting)
        finally:
            os.unlink(f.name)

    HEADER = {"terminal": "XTerm(379)", "reporting": "modifyOtherKeys 2, metaSendsEscape, keypad"}

    @staticmethod
    def event(hex_bytes, outcome):
        return {"bytes": hex_bytes, "outcome": outcome}

    def test_every_press_as_whole_events_with_what_it_stored(self):
        lines = [self.HEADER, self.event("1b 5b 41", "stored E0 48 at 1056"),
                 self.event("61", "stored 61 1E at 1058"),
                 self.event("1b 4f 33 76", "part of Alt + pad 6"),
                 self.event("61", "stored 06 00 at 1060, 61 1E at 1062")]
        results = {"Up": (((0xE0, 0x48),), ESC + b"[A"),
                   "alt+KP_Right": (((0x06, 0x00),), ESC + b"O3v")}
        self.assertEqual(self.problems(lines, results), [])

    def test_bytes_cut_inside_an_event_or_stored_otherwise(self):
        lines = [self.HEADER, self.event("1b 5b 41 61", "stored E0 48 at 1056"),
                 self.event("78", "stored 78 2D at 1058")]
        self.assertEqual(len(self.problems(lines, {"Up": (((0xE0, 0x48),), ESC + b"[A")})), 1)
        self.assertEqual(len(self.problems(lines, {"x": (((0x78, 0x2E),), b"x")})), 1)

    def test_the_first_line_names_the_terminal_and_its_reporting(self):
        self.assertEqual(len(self.problems([self.event("61", "")], {})), 1)
        self.assertEqual(len(self.problems([self.HEADER], {}, "kitty")), 1)

    def test_a_press_is_the_events_before_its_marker_at_the_slots_the_table_showed(self):
        # The guard keystroke, then the press of a, then its marker b: the
        # guard's bytes are the press's, but no marker follows them.
        events = [(b"a", ((0x61, 0x1E, 1054),)), (b"a", ((0x61, 0x1E, 1056),)),
                  (b"b", ((0x62, 0x30, 1058),))]
        results = {"a": (((0x61, 0x1E),), b"a")}
        cases = [
            (survey.Seen((1056,), b"b"), []),
            (survey.Seen((1058,), b"b"), ["a: the events stored 61 1e at 1056, the slot table "
                                          "showed 61 1e at 1058"]),
            (survey.Seen((1056,), b"c"), ["a: no whole events with its bytes 61"]),
        ]
        for seen, problems in cases:
            with self.subTest(seen):
                self.assertEqual(survey.press_problems(events, results, {}, {"a": seen},
                                                       "events"), problems)


class Files(unittest.TestCase):
    def test_results_round_trip(self):
        results = {"Up": RESULTS["Up"], "shift+Insert": RESULTS["shift+Insert"],
                   "1": (((0x1B, 0x01), (0x31, 0x02)), b"\x1b1")}
        commands = {"1": "the buffer was emptied"}
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "results.tsv")
            survey.write_results(path, results, commands)
            self.assertEqual(survey.read_results(path), (results, commands))

    def test_accepted_file(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "accepted.txt")
            with open(path, "w") as f:
                f.write("# comment\nUp 1b5b41 same as the pad's Up\nshift+Insert - pastes\n")
            self.assertEqual(survey.read_accepted(path), {
                "Up": (ESC + b"[A", "same as the pad's Up"),
                "shift+Insert": (b"", "pastes"),
            })
            with open(path, "w") as f:
                f.write("Up 1b5b41\n")
            with self.assertRaises(ValueError):
                survey.read_accepted(path)

    def test_the_reference_covers_the_subset(self):
        here = os.path.dirname(os.path.abspath(__file__))
        reference = survey.read_reference(os.path.join(here, "dosbox_reference.txt"))
        subset = survey.presses_to_survey(reference, os.path.join(here, "subset.txt"))
        self.assertGreater(len(subset), 40)
        for terminal in list(survey.TERMINALS) + list(survey.CHAINS):
            accepted = survey.read_accepted(os.path.join(here, "accepted_%s.txt" % terminal))
            self.assertEqual([p for p in accepted if p not in reference], [], terminal)
            kept = survey.kept_by_multiplexer(terminal)
            self.assertEqual([p for p in kept if p not in reference or p in accepted], [],
                             terminal)

    def test_chains(self):
        for name, chain in survey.CHAINS.items():
            with self.subTest(name):
                self.assertIn(chain.terminal, survey.TERMINALS)
                self.assertTrue(name.startswith(chain.terminal + "-"))
                if chain.multiplexer is not None:
                    self.assertIn(chain.multiplexer, survey.MULTIPLEXERS)
                    self.assertTrue(name.startswith("%s-%s" % (chain.terminal,
                                                               chain.multiplexer)))
                if chain.accepted_as is not None:
                    self.assertIn(chain.accepted_as, list(survey.TERMINALS) + list(survey.CHAINS))
        self.assertEqual(survey.Tmux.passthrough(b"\x1b[?1036h"),
                         b"\x1bPtmux;\x1b\x1b[?1036h\x1b\\")


if __name__ == "__main__":
    unittest.main()
