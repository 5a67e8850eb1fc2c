// tests/support/engine_replies.h - reading and judging what the engine program answers in the
// end-to-end tests: protocol replies among comments and thinking lines, a deep search to
// disturb, the log's last lines, and move texts it must refuse.
#pragma once

#include <string>
#include <vector>

class EngineProcess;

using Lines = std::vector<std::string>;

// The protocol replies among the lines: comments ("#...") and thinking lines left out.
Lines replies_of(const Lines& lines);
// An expected line ending in '*' stands for any line that begins with the text before it.
bool replies_match(const Lines& expected, const Lines& got);
// The next count replies, then those that come before the answer to a ping: a ping sent while
// the engine thinks is answered before its move, so the expected replies are read first.
Lines collect_replies(EngineProcess* engine, std::size_t count);
// "word 0" to "word n-1".
Lines numbered(const std::string& word, int n);
Lines joined(Lines a, const Lines& b);
bool  has_move_line(const Lines& lines);
// The lines, each followed by a line end, as one text.
std::string lines_of(const Lines& lines);

// Starts the third search of a game, the engine playing White, and returns once its depth-5
// line is out, so the search is in depth 6 or deeper. The first two searches ("go" in force
// mode from the start position, taken back) only count: from the third on a search may go to
// depth 12, for many seconds; the clock of an hour still stops it after 30 seconds. The third
// is a third such "go" (force mode while it thinks, White to move in the start position), or
// with by_user_move the answer to Black's g8f6 in the game the engine plays.
bool start_long_search(EngineProcess* engine, bool by_user_move = false);

// The log's last line is the shutdown line, behind the termination line after "quit".
void expect_log_ends_cleanly(const EngineProcess& engine, bool quit);
// The engine ends by itself with status 0 and its log ends cleanly.
void expect_clean_exit(EngineProcess* engine, bool quit);

// A move text that cannot be read or is not legal for White in the start position, and the
// answer to it as a "usermove" argument.
struct BadMove {
    std::string text;
    std::string reply;
};
std::vector<BadMove> bad_moves();
// Texts no position can make a move of: "Error (ambiguous move): ..." in every position.
std::vector<BadMove> unreadable_moves();
// "usermove" with each text, and the replies, in order.
std::string bad_move_lines(const std::vector<BadMove>& moves);
Lines       bad_move_replies(const std::vector<BadMove>& moves);
