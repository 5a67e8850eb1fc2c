#!/usr/bin/env python3
"""Checks the games that scripts/xboard-match had xboard play, and xboard's debug logs.

Each pairing directory holds game-N/try-K folders, one xboard run each, with games.pgn,
debug.log and xboard.status. Quorvanel is xboard's first engine; the opponent runs behind
peer-relay.py, which writes a "# peer-relay: ..." line when the opponent ends.

A try fails by Quorvanel when it lost on time or by forfeit, a move of Quorvanel was refused,
Quorvanel refused a legal move, stopped answering pings, or answered anything with an error
line other than "unknown command" and the refusals of "result" and "force" after a game it had
ended (the engine keeps no game then). A try fails by the opponent when the opponent ended
before the game did, never finished its handshake, or could not be written to; its other
troubles (no result, xboard's status) are then put down to the opponent. A failure of Quorvanel
always counts as Quorvanel's, whatever the opponent did. A game ends with its last try: the
pairing fails when that try failed by Quorvanel, or by the opponent (it failed on every try).

--classify TRY judges one try: exit status 0 passed, 1 Quorvanel failed, 3 the opponent failed.
Otherwise prints one table row per pairing; exit status 1 on any failure.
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
    r"|exited unexpectedly|wins on time|flag fell|not responding|Error writing",
    re.IGNORECASE,
)
# the line the relay writes when the opponent ends
PEER_END = re.compile(r"^# peer-relay: (.*)$")
# the end of the opponent's handshake
HANDSHAKE_DONE = re.compile(r"^feature .*\bdone=1\b")
# nodes per second come from searches of at least this long: the thinking time is given in
# centiseconds, so a search of a few milliseconds shows its nodes but no time
MIN_TIMED_CENTISECONDS = 10
# refusals the engine gives by design when xboard closes a game that the engine already ended
REFUSED_AFTER_GAME = {"result", "force"}
# --classify's exit statuses
PASSED, OURS_FAILED, PEER_FAILED = 0, 1, 3
TRY_DIR = re.compile(r"^try-(\d+)$")
GAME_DIR = re.compile(r"^game-(\d+)$")


class Try:
    """What one xboard run showed; the figures go into its pairing's table row."""

    def __init__(self, directory):
        self.directory = directory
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
        # Quorvanel's failures, the opponent's, and troubles that may follow from either
        self.ours = []
        self.peer = []
        self.troubles = []

    def verdict(self):
        if self.ours:
            return OURS_FAILED
        if self.peer:
            return PEER_FAILED
        return OURS_FAILED if self.troubles else PASSED

    def failures(self):
        """Quorvanel's failures, with the troubles the opponent does not explain."""
        return self.ours + ([] if self.peer else self.troubles)


def read_lines(path, attempt):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError as e:
        attempt.troubles.append(f"cannot read {path}: {e.strerror}")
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


def check_games(attempt, lines):
    for tags, text in parse_pgn(lines):
        if tags.get("Event") == "end":
            continue
        attempt.games += 1
        result = tags.get("Result", "*")
        comments = re.findall(r"\{([^}]*)\}", text)
        ending = comments[-1].strip() if comments else "no comment"
        game = f"{tags.get('White', '?')} - {tags.get('Black', '?')}, {ending}"
        if tags.get("White", "").startswith("Quorvanel"):
            ours = "1-0"
        elif tags.get("Black", "").startswith("Quorvanel"):
            ours = "0-1"
        else:
            attempt.troubles.append(f"{game}: Quorvanel does not play")
            continue
        if result not in ("1-0", "0-1", "1/2-1/2"):
            attempt.troubles.append(f"{game}: no result ({result})")
            continue
        attempt.endings[re.sub(r"^(White|Black) ", "", ending)] += 1
        if result == "1/2-1/2":
            attempt.draws += 1
        elif result == ours:
            attempt.wins += 1
        else:
            attempt.losses += 1
            if XBOARD_TROUBLE.search(ending):
                attempt.ours.append(f"{game}: Quorvanel lost by {ending}")
    if attempt.games != 1:
        attempt.troubles.append(f"{attempt.games} game(s) in the PGN, 1 expected")


def check_peer_line(attempt, text, game_over, handshake):
    """Notes the opponent's end before the game's; returns whether its handshake is done."""
    end = PEER_END.match(text)
    if end and not game_over:
        attempt.peer.append(f"the opponent ended during the game: {end.group(1)}")
    return handshake or HANDSHAKE_DONE.match(text) is not None


def check_debug_log(attempt, lines):
    pending = []  # pings still unanswered
    last_ping = None
    thinking = None  # (depth, nodes, centiseconds) summed over the running search
    # the game is over for the opponent once xboard sends it the result or "quit"
    game_over = False
    handshake = False
    for line in lines:
        m = PREFIX.match(line)
        if not m:
            if XBOARD_TROUBLE.search(line):
                if "first" in line:
                    attempt.ours.append(f"xboard: {line.strip()}")
                elif "second" in line:
                    attempt.peer.append(f"xboard: {line.strip()}")
            continue
        direction, engine, text = m.groups()
        if engine == "second":
            if direction == ">":
                game_over = game_over or text.startswith("result ") or text == "quit"
            else:
                handshake = check_peer_line(attempt, text, game_over, handshake)
            continue
        if direction == ">":
            if text.startswith("ping "):
                last_ping = text[5:].strip()
                pending.append(last_ping)
            elif text == "quit" and pending and pending[-1] == last_ping:
                # xboard quits without waiting for the pong of its last ping
                pending.pop()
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
                attempt.search_depths.append(depth)
                attempt.search_centiseconds += cs
                if cs >= MIN_TIMED_CENTISECONDS:
                    attempt.timed_nodes += nodes
                    attempt.timed_centiseconds += cs
            thinking = None
        elif text.startswith("Error (unknown command): "):
            attempt.unknown_commands[text.split(": ", 1)[1]] += 1
        elif text.startswith("Error (command not legal now): ") and \
                text.split(": ", 1)[1] in REFUSED_AFTER_GAME:
            attempt.refused_after_game[text.split(": ", 1)[1]] += 1
        elif text.startswith(("Error", "Illegal move", "tellusererror")):
            attempt.ours.append(f"Quorvanel: {text}")
    if pending:
        attempt.ours.append(f"no pong for ping {', '.join(pending)}")
    if not handshake:
        attempt.peer.append("the opponent never finished its handshake")
    if not attempt.search_depths:
        attempt.troubles.append("no thinking output from Quorvanel in the debug log")


def check_try(directory):
    attempt = Try(directory)
    status = read_lines(os.path.join(directory, "xboard.status"), attempt)
    if status and status[0].strip() != "0":
        attempt.troubles.append(f"xboard ended with status {status[0].strip()} (124: it hung)")
    check_games(attempt, read_lines(os.path.join(directory, "games.pgn"), attempt))
    check_debug_log(attempt, read_lines(os.path.join(directory, "debug.log"), attempt))
    return attempt


def numbered(directory, pattern):
    """The subfolders of directory whose names match pattern, in the order of their numbers."""
    try:
        names = os.listdir(directory)
    except OSError:
        return []
    found = [(int(m.group(1)), name) for name in names if (m := pattern.match(name))]
    return [(n, os.path.join(directory, name)) for n, name in sorted(found)]


class Pairing:
    def __init__(self, name):
        self.name = name
        self.counted = []  # the last try of each game
        self.peer_failures = []  # (game, try, what the opponent did)
        self.peer_replayed = 0
        self.failures = []

    def fail(self, text):
        self.failures.append(text)


def check_pairing(directory, expected):
    pairing = Pairing(os.path.basename(os.path.normpath(directory)))
    games = numbered(directory, GAME_DIR)
    if [n for n, _ in games] != list(range(1, expected + 1)):
        pairing.fail(f"games {[n for n, _ in games]} played, 1 to {expected} expected")
    for game, game_dir in games:
        tries = [check_try(d) for _, d in numbered(game_dir, TRY_DIR)]
        if not tries:
            pairing.fail(f"game {game}: never played")
            continue
        for number, attempt in enumerate(tries, 1):
            for text in attempt.failures():
                pairing.fail(f"game {game}, try {number}: {text}")
            if attempt.verdict() == PEER_FAILED:
                pairing.peer_failures.append((game, number, "; ".join(attempt.peer)))
                if number < len(tries):
                    pairing.peer_replayed += 1
        if tries[-1].verdict() == PEER_FAILED:
            pairing.fail(f"game {game}: the opponent failed on every try ({len(tries)}): "
                         "is it installed and working?")
        pairing.counted.append(tries[-1])
    return pairing


def print_report(pairings):
    print(f"{'pairing':<12} {'games':>5} {'W':>3} {'D':>3} {'L':>3} {'score':>9} "
          f"{'avg depth':>9} {'avg s/move':>10} {'nodes/s':>9}")
    for p in pairings:
        games = sum(t.games for t in p.counted)
        wins, draws = sum(t.wins for t in p.counted), sum(t.draws for t in p.counted)
        losses = sum(t.losses for t in p.counted)
        depths = [d for t in p.counted for d in t.search_depths]
        centiseconds = sum(t.search_centiseconds for t in p.counted)
        timed_nodes = sum(t.timed_nodes for t in p.counted)
        timed_centiseconds = sum(t.timed_centiseconds for t in p.counted)
        score = wins + 0.5 * draws
        depth = sum(depths) / len(depths) if depths else 0.0
        seconds = centiseconds / 100 / len(depths) if depths else 0.0
        nps = str(timed_nodes * 100 // timed_centiseconds) if timed_centiseconds else "-"
        print(f"{p.name:<12} {games:>5} {wins:>3} {draws:>3} {losses:>3} "
              f"{score:>5.1f}/{games:<3} {depth:>9.2f} {seconds:>10.2f} {nps:>9}")
    for p in pairings:
        print(f"\n{p.name}:")
        endings = sum((t.endings for t in p.counted), collections.Counter())
        print("  endings: " + ", ".join(f"{k} x{v}" for k, v in sorted(endings.items())))
        unknown = sum((t.unknown_commands for t in p.counted), collections.Counter())
        if unknown:
            print("  answered \"Error (unknown command)\": "
                  + ", ".join(f"{k} x{v}" for k, v in sorted(unknown.items())))
        refused = sum((t.refused_after_game for t in p.counted), collections.Counter())
        if refused:
            print("  refused as not legal after the game ended: "
                  + ", ".join(f"{k} x{v}" for k, v in sorted(refused.items())))
        print(f"  opponent failures: {len(p.peer_failures)} seen, {p.peer_replayed} replayed")
        for game, number, what in p.peer_failures:
            print(f"    game {game}, try {number}: {what}")
        for f in p.failures:
            print(f"  FAIL: {f}")
    seen = sum(len(p.peer_failures) for p in pairings)
    replayed = sum(p.peer_replayed for p in pairings)
    print(f"\nopponent failures: {seen} seen, {replayed} replayed")
    failed = sum(len(p.failures) for p in pairings)
    print(f"{'FAILED: ' + str(failed) + ' problem(s)' if failed else 'all checks passed'}")


def classify(directory):
    attempt = check_try(directory)
    for text in attempt.failures():
        print(f"{directory}: Quorvanel: {text}")
    if attempt.verdict() == PEER_FAILED:
        print(f"{directory}: the opponent: {'; '.join(attempt.peer)}")
    return attempt.verdict()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--classify", metavar="TRY", help="judge one try's folder")
    parser.add_argument("--games", type=int, help="games expected per pairing")
    parser.add_argument("dirs", nargs="*", help="one directory per pairing")
    args = parser.parse_args()
    if args.classify:
        return classify(args.classify)
    if not args.games or not args.dirs:
        parser.error("--games and at least one pairing directory are needed")
    pairings = [check_pairing(d, args.games) for d in args.dirs]
    print_report(pairings)
    return 1 if any(p.failures for p in pairings) else 0


if __name__ == "__main__":
    sys.exit(main())
