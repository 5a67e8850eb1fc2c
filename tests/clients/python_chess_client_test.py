"""python-chess, the library that online bots and scripts drive engines with, plays and analyses
with the engine through UCI and through CECP in the mode for any front end. python-chess
checks every move against the rules and parses every thinking line; any warning it logs (an
unexpected line, a refused feature, a move it cannot read) fails the test.

    python3 tests/clients/python_chess_client_test.py ENGINE
with python-chess on PYTHONPATH (../shared/python-chess beside the project); without it the
test is skipped (exit status 77) with a message.
"""
import logging
import os
import sys
import unittest

try:
    import chess
    import chess.engine
except ImportError:
    print("python-chess not found (PYTHONPATH=../shared/python-chess): test skipped")
    sys.exit(77)

ENGINE = None
PLIES = 12  # each game is cut here: long enough for the clock and the depth schedule to matter

# The limits a game is played under: a time per move, a depth, a clock without and with an
# increment (seconds).
LIMITS = [
    chess.engine.Limit(time=1),
    chess.engine.Limit(depth=3),
    chess.engine.Limit(white_clock=6, black_clock=6),
    chess.engine.Limit(white_clock=3, black_clock=3, white_inc=0.2, black_inc=0.2),
]


class Warnings(logging.Handler):
    """python-chess's warnings, but one that is its own gap: stopping an xboard analysis it
    sends "." (the request for the analysis status) and then does not know the protocol's
    answer to it, "stat01: ..."."""

    def __init__(self):
        super().__init__(level=logging.WARNING)
        self.messages = []

    def emit(self, record):
        message = record.getMessage()
        if "Unexpected engine output: 'stat01: " not in message:
            self.messages.append(message)


class ClientTest:
    """The same checks for both protocols; open() starts the engine."""

    def setUp(self):
        self.warnings = Warnings()
        logging.getLogger("chess.engine").addHandler(self.warnings)
        self.engine = self.open()

    def tearDown(self):
        self.engine.quit()
        logging.getLogger("chess.engine").removeHandler(self.warnings)
        self.assertEqual(self.warnings.messages, [])

    def test_plays_itself_under_every_limit(self):
        for limit in LIMITS:
            with self.subTest(limit=limit):
                board = chess.Board()
                clock = {chess.WHITE: limit.white_clock, chess.BLACK: limit.black_clock}
                while not board.is_game_over() and board.ply() < PLIES:
                    if limit.white_clock is not None:
                        limit = chess.engine.Limit(
                            white_clock=clock[chess.WHITE], black_clock=clock[chess.BLACK],
                            white_inc=limit.white_inc, black_inc=limit.black_inc, clock_id=1)
                    result = self.engine.play(board, limit, game=limit)
                    self.assertIn(result.move, board.legal_moves)
                    board.push(result.move)

    def test_analyse_to_a_depth(self):
        board = chess.Board("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3")
        info = self.engine.analyse(board, chess.engine.Limit(depth=3))
        self.assertGreaterEqual(info["depth"], 2)
        self.assertIn(info["pv"][0], board.legal_moves)
        self.assertIsNotNone(info["score"].relative.score(mate_score=100000))

    def mate_in_one(self):
        board = chess.Board("7k/8/5KQ1/8/8/8/8/8 w - - 0 1")
        info = self.engine.analyse(board, chess.engine.Limit(depth=3))
        board.push(info["pv"][0])
        self.assertTrue(board.is_checkmate())
        return info["score"].relative

    def test_analysis_stopped_after_three_lines(self):
        board = chess.Board()
        board.push_san("e4")
        with self.engine.analysis(board) as analysis:
            lines = 0
            for info in analysis:
                if "pv" in info:
                    self.assertIn(info["pv"][0], board.legal_moves)
                    lines += 1
                if lines == 3:
                    break
        self.assertEqual(lines, 3)


class UciTest(ClientTest, unittest.TestCase):
    def open(self):
        return chess.engine.SimpleEngine.popen_uci([ENGINE, "-a"], timeout=60)

    def test_mate_in_one_is_found_and_scored_as_mate(self):
        self.assertEqual(self.mate_in_one(), chess.engine.Mate(1))

    def test_handshake(self):
        self.assertTrue(self.engine.id["name"].startswith("Quorvanel "))
        self.assertEqual(self.engine.options["UCI_Variant"].var, ["chess", "knightmate"])


class XboardTest(ClientTest, unittest.TestCase):
    def open(self):
        return chess.engine.SimpleEngine.popen_xboard([ENGINE, "-as"], timeout=60)

    def test_mate_in_one_is_found(self):
        # CECP's thinking line writes a mate as 99900 hundredths of a pawn.
        self.assertGreater(self.mate_in_one(), chess.engine.Cp(900))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: python_chess_client_test.py ENGINE [unittest arguments]")
    ENGINE = sys.argv.pop(1)
    unittest.main()
