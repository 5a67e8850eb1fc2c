"""The xboard match checker on xboard debug logs and PGN files cut from real games, and the relay
that the opponents run behind.

Each folder under xboard-match/ is one xboard run (one try of a game), cut to
the lines that matter: a clean game, Quorvanel losing on time, refusing a legal move, leaving a
ping unanswered, crashing, and the opponent crashing or hanging at start-up. The crashes, the
refusal, the silence and the hang were planted by a wrapper around an engine, or in its place.
"""

import importlib.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "scripts")
FIXTURES = os.path.join(HERE, "xboard-match")
CHECKER = os.path.join(SCRIPTS, "xboard-match-check.py")
RELAY = os.path.join(SCRIPTS, "peer-relay.py")
# a bound on every wait for a child process; none of them should take a second
DEADLINE = 60

# the checker is loaded from the source tree: leave no compiled copy there
sys.dont_write_bytecode = True
checker_spec = importlib.util.spec_from_file_location("xboard_match_check", CHECKER)
check = importlib.util.module_from_spec(checker_spec)
checker_spec.loader.exec_module(check)


def fixture_copy(parent, name, edit=None):
    """Copies fixture name into parent; edit(lines) may change its debug log."""
    target = os.path.join(parent, name)
    shutil.copytree(os.path.join(FIXTURES, name), target)
    if edit:
        log = os.path.join(target, "debug.log")
        with open(log) as f:
            lines = f.read().splitlines()
        with open(log, "w") as f:
            f.write("\n".join(edit(lines)) + "\n")
    return target


def insert_before(marker, new_line):
    """An edit that puts new_line before the first line containing marker."""
    def edit(lines):
        at = next(i for i, line in enumerate(lines) if marker in line)
        return lines[:at] + [new_line] + lines[at:]
    return edit


class TryVerdicts(unittest.TestCase):
    """One xboard run judged: passed, failed by Quorvanel, or failed by the opponent."""

    def test_real_runs(self):
        cases = [
            ("clean-game", check.PASSED, None),
            ("time-loss", check.OURS_FAILED, "Quorvanel lost by Black wins on time"),
            ("refused-move", check.OURS_FAILED, "Quorvanel: Illegal move: h7h5"),
            ("unanswered-ping", check.OURS_FAILED, "no pong for ping 1"),
            # the engine's death shows as its flag falling
            ("quorvanel-crash", check.OURS_FAILED, "Black wins on time"),
        ]
        for name, verdict, text in cases:
            with self.subTest(name):
                attempt = check.check_try(os.path.join(FIXTURES, name))
                self.assertEqual(attempt.verdict(), verdict, attempt.failures())
                failures = attempt.failures()
                if text is None:
                    self.assertEqual(failures, [])
                else:
                    self.assertTrue(any(text in f for f in failures), failures)
                self.assertEqual(attempt.peer, [])

    def test_opponent_failures(self):
        cases = [
            ("opponent-crash", "the opponent ended during the game: "
                               "fault.py killed by signal 11 (SIGSEGV)"),
            # an opponent that never answers xboard's "protover 2"
            ("opponent-hang", "the opponent never finished its handshake"),
        ]
        for name, text in cases:
            with self.subTest(name):
                attempt = check.check_try(os.path.join(FIXTURES, name))
                self.assertEqual(attempt.verdict(), check.PEER_FAILED)
                self.assertEqual(attempt.peer, [text])
                # Quorvanel won on time against the dead or silent opponent: nothing of that
                # is Quorvanel's
                self.assertEqual(attempt.failures(), [])

    def test_clean_game_figures(self):
        attempt = check.check_try(os.path.join(FIXTURES, "clean-game"))
        self.assertEqual((attempt.games, attempt.wins, attempt.draws, attempt.losses),
                         (1, 0, 0, 1))
        self.assertEqual(dict(attempt.endings), {"resigns": 1})
        self.assertEqual(dict(attempt.unknown_commands), {"computer": 1})
        # the cut log keeps the thinking of Quorvanel's first two moves and its last two
        self.assertEqual(attempt.search_depths, [3, 3, 3, 3])

    def test_edited_runs(self):
        relay_end = "22954 <second: # peer-relay: fairymax killed by signal 11 (SIGSEGV)"
        cases = [
            # an opponent that ends once xboard has quit it did nothing wrong
            ("clean-game", lambda lines: lines + ["21001 <second: # peer-relay: fairymax "
                                                  "exited with status 0"],
             check.PASSED, None),
            # Fairy-Max says "done=0" first: only "done=1" ends the handshake
            ("clean-game", lambda lines: [l for l in lines if "<second: feature done=1" not in l],
             check.PEER_FAILED, "the opponent never finished its handshake"),
            ("clean-game", insert_before("GameEnds(27", "Error writing to second chess program"),
             check.PEER_FAILED, "xboard: Error writing to second chess program"),
            ("clean-game", insert_before("GameEnds(27", "Error writing to first chess program"),
             check.OURS_FAILED, "xboard: Error writing to first chess program"),
            # the opponent's death never hides a failure of Quorvanel
            ("time-loss", insert_before("GameEnds(27", relay_end),
             check.OURS_FAILED, "Quorvanel lost by Black wins on time"),
            # an unanswered ping before the last one is not forgiven when xboard quits
            ("clean-game", lambda lines: [l for l in lines if "<first : pong 2" not in l],
             check.OURS_FAILED, "no pong for ping 2"),
        ]
        for name, edit, verdict, text in cases:
            with self.subTest(f"{name}: {text}"), tempfile.TemporaryDirectory() as tmp:
                attempt = check.check_try(fixture_copy(tmp, name, edit))
                self.assertEqual(attempt.verdict(), verdict, attempt.failures() + attempt.peer)
                found = attempt.failures() + attempt.peer
                if text is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(any(text in f for f in found), found)

    def test_xboard_status_is_put_down_to_a_failed_opponent(self):
        for name, verdict in [("clean-game", check.OURS_FAILED),
                              ("opponent-crash", check.PEER_FAILED)]:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                target = fixture_copy(tmp, name)
                with open(os.path.join(target, "xboard.status"), "w") as f:
                    f.write("1\n")
                os.remove(os.path.join(target, "games.pgn"))
                self.assertEqual(check.check_try(target).verdict(), verdict)


def read_line(pipe):
    """The next line from pipe, or a failure after DEADLINE seconds."""
    ready, _, _ = select.select([pipe], [], [], DEADLINE)
    if not ready:
        raise AssertionError(f"no line within {DEADLINE} s")
    return pipe.readline()


def build_pairing(parent, games):
    """A pairing folder: games is a list, per game, of the fixtures of its tries in order."""
    pairing = os.path.join(parent, "fairymax")
    for game, tries in enumerate(games, 1):
        for number, name in enumerate(tries, 1):
            shutil.copytree(os.path.join(FIXTURES, name),
                            os.path.join(pairing, f"game-{game}", f"try-{number}"))
    return pairing


class PairingVerdicts(unittest.TestCase):
    """The tries of each game taken together: the opponent's failures replayed, ours kept."""

    def test_games_and_their_tries(self):
        crash = "opponent-crash"
        cases = [
            # (tries per game, games expected, failure expected, seen, replayed)
            ([["clean-game"]], 1, None, 0, 0),
            ([[crash, "clean-game"], [crash, crash, "clean-game"]], 2, None, 3, 3),
            ([[crash, crash, crash]], 1, "the opponent failed on every try (3)", 3, 2),
            ([[crash, "time-loss"]], 1, "game 1, try 2: Quorvanel", 1, 1),
            ([["clean-game"]], 2, "games [1] played, 1 to 2 expected", 0, 0),
        ]
        for games, expected, failure, seen, replayed in cases:
            with self.subTest(games=games, expected=expected), \
                    tempfile.TemporaryDirectory() as tmp:
                pairing = check.check_pairing(build_pairing(tmp, games), expected)
                if failure is None:
                    self.assertEqual(pairing.failures, [])
                else:
                    self.assertTrue(any(failure in f for f in pairing.failures),
                                    pairing.failures)
                self.assertEqual((len(pairing.peer_failures), pairing.peer_replayed),
                                 (seen, replayed))
                self.assertEqual(len(pairing.counted), len(games))

    def test_summary_and_exit_status(self):
        with tempfile.TemporaryDirectory() as tmp:
            pairing = build_pairing(tmp, [["opponent-crash", "clean-game"]])
            run = subprocess.run([sys.executable, CHECKER, "--games", "1", pairing],
                                 capture_output=True, text=True, timeout=DEADLINE)
            self.assertEqual(run.returncode, 0, run.stdout)
            self.assertIn("  opponent failures: 1 seen, 1 replayed\n"
                          "    game 1, try 1: the opponent ended during the game: "
                          "fault.py killed by signal 11 (SIGSEGV)\n", run.stdout)
            self.assertIn("fairymax         1   0   0   1   0.0/1  ", run.stdout)
            self.assertTrue(run.stdout.endswith(
                "opponent failures: 1 seen, 1 replayed\nall checks passed\n"), run.stdout)

    def test_classify_exit_status(self):
        # xboard-match replays a game on status 3 only
        for name, status in [("clean-game", 0), ("refused-move", 1), ("opponent-crash", 3)]:
            with self.subTest(name):
                run = subprocess.run([sys.executable, CHECKER, "--classify",
                                      os.path.join(FIXTURES, name)],
                                     capture_output=True, text=True, timeout=DEADLINE)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)


# A stand-in opponent: answers each line with "got <line>", ends by a segmentation fault on
# "crash", reports an interrupt, and exits with status 5 at the end of its input.
OPPONENT = r"""
import os, signal, sys
signal.signal(signal.SIGINT, lambda *_: print("got interrupted", flush=True))
for line in sys.stdin:
    if line.strip() == "crash":
        os.kill(os.getpid(), signal.SIGSEGV)
    print("got " + line.strip(), flush=True)
sys.exit(5)
"""


class Relay(unittest.TestCase):
    """peer-relay.py between xboard and an opponent."""

    def relay(self, drops, text):
        command = [sys.executable, RELAY]
        for line in drops:
            command += ["--drop", line]
        command += ["--", sys.executable, "-c", OPPONENT]
        return subprocess.run(command, input=text, capture_output=True, text=True,
                              timeout=DEADLINE)

    def test_drops_only_the_named_lines_and_reports_the_exit(self):
        run = self.relay(["computer"], "xboard\ncomputer\ncomputer 2\ngo\n")
        name = os.path.basename(sys.executable)
        self.assertEqual(run.stdout, "got xboard\ngot computer 2\ngot go\n"
                                     f"# peer-relay: {name} exited with status 5\n")
        self.assertEqual(run.returncode, 5)

    def test_reports_a_crash_by_its_signal(self):
        run = self.relay([], "xboard\ncrash\nnever read\n")
        self.assertTrue(run.stdout.startswith("got xboard\n# peer-relay: "), run.stdout)
        self.assertTrue(run.stdout.endswith("killed by signal 11 (SIGSEGV)\n"), run.stdout)
        self.assertEqual(run.returncode, 128 + signal.SIGSEGV)

    def test_passes_an_interrupt_on(self):
        # xboard interrupts Fairy-Max before it sends a move; the relay itself must survive it
        relay = subprocess.Popen([sys.executable, RELAY, "--", sys.executable, "-c", OPPONENT],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                 bufsize=1)
        try:
            relay.stdin.write("xboard\n")
            relay.stdin.flush()
            self.assertEqual(read_line(relay.stdout), "got xboard\n")
            relay.send_signal(signal.SIGINT)
            self.assertEqual(read_line(relay.stdout), "got interrupted\n")
            out, _ = relay.communicate("go\n", timeout=DEADLINE)
            self.assertTrue(out.startswith("got go\n# peer-relay: "), out)
            self.assertEqual(relay.returncode, 5)
        finally:
            relay.kill()
            relay.wait(timeout=DEADLINE)


if __name__ == "__main__":
    unittest.main()
