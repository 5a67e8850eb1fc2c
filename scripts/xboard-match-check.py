#!/usr/bin/env python3
"""Checks the games that scripts/xboard-match had xboard play, and xboard's debug log.

Each directory names one pairing and holds games.pgn, debug.log and xboard.status. Quorvanel is
xboard's first engine. A pairing fails when xboard did not finish, a game is missing or has no
result, Quorvanel lost on time or by forfeit, a move of Quorvanel was refused, Quorvanel refused
a legal move, stopped answering pings, exited, or answered anything with an error line other
than "unknown command" and the refusals of "result" and "force" after a game it had ended
(the engine keeps no game then). Prints one table row per pairing; exit status 1 on any failure.
"""

import argparse
import collections
import os
import re
import sys

PREFIX = re.compile(r"^\d+ ([<>])(first|second)\s*: ?(.*)$")
THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+)(?: .*)?$")
PGN_TAG = re.compile(r'^\[(\w+) "(.*)"\]$')
# xboard's own verdicts that end a game badly for an engine
XBOARD_TROUBLE = re.compile(
    r"Illegal move|False illegal-move claim|False win claim|False draw claim|Forfeit"
    r"|exited unexpectedly|wins on time|flag fell|not responding",
    re.IGNORECASE,
)
# nodes per second come from searches of at least this long: the thinking time is given in
# centiseconds, so a search of a few milliseconds shows its nodes but no time
MIN_TIMED_CENTISECONDS = 10
# refusals the engine gives by design when xboard closes a game that the engine already ended
REFUSED_AFTER_GAME = {"result", "force"}


class Pairing:
    def __init__(self, name):
        self.name = name
        self.games = 0
        self.wins = self.draws = self.losses = 0
        self.search_depths = []
        self.search_centiseconds = 0
        # nodes and time of the searches long enough to time (see MIN_TIMED_CENTISECONDS)
        self.timed_nodes = 0
        self.timed_centiseconds = 0
        self.unknown_commands = collections.Counter()
        self.refused_after_game = collections.Counter()
        self.endings = collections.Counter()
        self.failures = []

    def fail(self, text):
        self.failures.append(text)


def read_lines(path, pairing):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError as e:
        pairing.fail(f"cannot read {path}: {e.strerror}")
        return []


def parse_pgn(lines):
    """Yields (tags, movetext) per game."""
    tags, text = {}, []
    for line in lines + ["[Event \"end\"]"]:
        m = PGN_TAG.match(line.strip())
        if m and text:
            yield tags, " ".join(text)
            tags, text = {}, []
        if m:
            tags[m.group(1)] = m.group(2)
        elif line.strip():
            text.append(line.strip())


def check_games(pairing, lines, expected):
    for tags, text in parse_pgn(lines):
        if tags.get("Event") == "end":
            continue
        pairing.games += 1
        result = tags.get("Result", "*")
        comments = re.findall(r"\{([^}]*)\}", text)
        ending = comments[-1].strip() if comments else "no comment"
        game = f"game {pairing.games} ({tags.get('White', '?')} - {tags.get('Black', '?')}, {ending})"
        if tags.get("White", "").startswith("Quorvanel"):
            ours = "1-0"
        elif tags.get("Black", "").startswith("Quorvanel"):
            ours = "0-1"
        else:
            pairing.fail(f"{game}: Quorvanel does not play")
            continue
        if result not in ("1-0", "0-1", "1/2-1/2"):
            pairing.fail(f"{game}: no result ({result})")
            continue
        pairing.endings[re.sub(r"^(White|Black) ", "", ending)] += 1
        if result == "1/2-1/2":
            pairing.draws += 1
        elif result == ours:
            pairing.wins += 1
        else:
            pairing.losses += 1
            if XBOARD_TROUBLE.search(ending):
                pairing.fail(f"{game}: Quorvanel lost by {ending}")
    if pairing.games != expected:
        pairing.fail(f"{pairing.games} game(s) in the PGN, {expected} expected")


def check_debug_log(pairing, lines):
    # pings still unanswered; xboard quits without waiting for the last one
    pending = []
    thinking = None  # (depth, nodes, centiseconds) summed over the running search
    for line in lines:
        m = PREFIX.match(line)
        if not m:
            if XBOARD_TROUBLE.search(line) and "first" in line:
                pairing.fail(f"xboard: {line.strip()}")
            continue
        direction, engine, text = m.groups()
        if engine != "first":
            continue
        if direction == ">":
            if text.startswith("ping "):
                pending.append(text[5:].strip())
            elif text == "quit":
                pending.clear()
            continue
        if text.startswith("pong ") and text[5:].strip() in pending:
            pending.remove(text[5:].strip())
        t = THINKING.match(text)
        if t:
            depth, _, cs, nodes = map(int, t.groups())
            total_nodes = (thinking[1] if thinking else 0) + nodes
            thinking = (depth, total_nodes, cs)
        elif text.startswith("move ") or text == "resign":
            if thinking:
                depth, nodes, cs = thinking
                pairing.search_depths.append(depth)
                pairing.search_centiseconds += cs
                if cs >= MIN_TIMED_CENTISECONDS:
                    pairing.timed_nodes += nodes
                    pairing.timed_centiseconds += cs
            thinking = None
        elif text.startswith("Error (unknown command): "):
            pairing.unknown_commands[text.split(": ", 1)[1]] += 1
        elif text.startswith("Error (command not legal now): ") and \
                text.split(": ", 1)[1] in REFUSED_AFTER_GAME:
            pairing.refused_after_game[text.split(": ", 1)[1]] += 1
        elif text.startswith(("Error", "Illegal move", "tellusererror")):
            pairing.fail(f"Quorvanel: {text}")
    if pending:
        pairing.fail(f"no pong for ping {', '.join(pending)}")
    if not pairing.search_depths:
        pairing.fail("no thinking output from Quorvanel in the debug log")


def check_pairing(directory, expected):
    pairing = Pairing(os.path.basename(os.path.normpath(directory)))
    status = read_lines(os.path.join(directory, "xboard.status"), pairing)
    if status and status[0].strip() != "0":
        pairing.fail(f"xboard ended with status {status[0].strip()} (124: it hung)")
    check_games(pairing, read_lines(os.path.join(directory, "games.pgn"), pairing), expected)
    check_debug_log(pairing, read_lines(os.path.join(directory, "debug.log"), pairing))
    return pairing


def print_report(pairings):
    print(f"{'pairing':<12} {'games':>5} {'W':>3} {'D':>3} {'L':>3} {'score':>9} "
          f"{'avg depth':>9} {'avg s/move':>10} {'nodes/s':>9}")
    for p in pairings:
        score = p.wins + 0.5 * p.draws
        searches = len(p.search_depths)
        depth = sum(p.search_depths) / searches if searches else 0.0
        seconds = p.search_centiseconds / 100 / searches if searches else 0.0
        nps = str(p.timed_nodes * 100 // p.timed_centiseconds) if p.timed_centiseconds else "-"
        print(f"{p.name:<12} {p.games:>5} {p.wins:>3} {p.draws:>3} {p.losses:>3} "
              f"{score:>5.1f}/{p.games:<3} {depth:>9.2f} {seconds:>10.2f} {nps:>9}")
    for p in pairings:
        print(f"\n{p.name}:")
        print("  endings: " + ", ".join(f"{k} x{v}" for k, v in sorted(p.endings.items())))
        if p.unknown_commands:
            print("  answered \"Error (unknown command)\": "
                  + ", ".join(f"{k} x{v}" for k, v in sorted(p.unknown_commands.items())))
        if p.refused_after_game:
            print("  refused as not legal after the game ended: "
                  + ", ".join(f"{k} x{v}" for k, v in sorted(p.refused_after_game.items())))
        for f in p.failures:
            print(f"  FAIL: {f}")
    failed = sum(len(p.failures) for p in pairings)
    print(f"\n{'FAILED: ' + str(failed) + ' problem(s)' if failed else 'all checks passed'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--games", type=int, required=True, help="games expected per pairing")
    parser.add_argument("dirs", nargs="+", help="one directory per pairing")
    args = parser.parse_args()
    pairings = [check_pairing(d, args.games) for d in args.dirs]
    print_report(pairings)
    return 1 if any(p.failures for p in pairings) else 0


if __name__ == "__main__":
    sys.exit(main())
