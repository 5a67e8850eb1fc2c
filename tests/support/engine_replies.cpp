// tests/support/engine_replies.cpp - reading and judging the engine program's replies.
#include "support/engine_replies.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/engine_process.h"

// Collects, filters and compares what the engine answers, and supplies the bad moves and the texts
// expected for them. Replies are the lines left once comments and thinking lines are dropped, the
// same rule that EngineProcess::read_reply applies while reading. The bad-move helpers keep the
// order of their list, so the commands sent and the replies expected pair up by position. The
// remaining functions bring an engine into a long search or check how it ended.
Lines replies_of(const Lines& lines) {
    Lines replies;
    for (const std::string& line : lines) {
        if (line.rfind('#', 0) != 0 && !is_thinking_line(line))
            replies.push_back(line);
    }
    return replies;
}

// An expected line ending in '*' is a prefix: "move *" accepts "move e7e5", while "move e7e5"
// accepts just itself. The sizes are compared first, so got[i] is in range.
bool replies_match(const Lines& expected, const Lines& got) {
    if (expected.size() != got.size())
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& e  = expected[i];
        const bool         ok = !e.empty() && e.back() == '*'
                                    ? got[i].rfind(e.substr(0, e.size() - 1), 0) == 0
                                    : got[i] == e;
        if (!ok)
            return false;
    }
    return true;
}

// Waits for count replies, then syncs to catch surplus ones: with count 1 and two answers both are
// returned, and a comparison of sizes shows the extra. A reply that does not come ends the loop
// with a shorter list.
Lines collect_replies(EngineProcess* engine, std::size_t count) {
    Lines       got;
    std::string line;
    while (got.size() < count && engine->read_reply(&line))
        got.push_back(line);
    Lines rest;
    EXPECT_TRUE(engine->sync(&rest)) << engine->transcript();
    const Lines more = replies_of(rest);
    got.insert(got.end(), more.begin(), more.end());
    return got;
}

Lines numbered(const std::string& word, int n) {
    Lines lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(word + " " + std::to_string(i));
    return lines;
}

Lines joined(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool has_move_line(const Lines& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.rfind("move ", 0) == 0; });
}

std::string lines_of(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Lets the engine move twice from the same position, undoing the first move, then starts a third
// search and returns while it runs. "post" turns on the thinking lines, whose prefix "5 " shows
// that depth 5 was reached; the blank keeps "50 " from matching.
bool start_long_search(EngineProcess* engine, bool by_user_move) {
    if (!engine->new_game() || !engine->send_all({"time 360000", "force", "go"}))
        return false;
    std::string line;
    if (!engine->read_until_prefix("move ", &line) || !engine->send_all({"force", "undo", "go"}) ||
        !engine->read_until_prefix("move ", &line)) {
        return false;
    }
    const Lines third =
        by_user_move ? Lines{"post", "usermove g8f6"} : Lines{"force", "undo", "post", "go"};
    return engine->send_all(third) && engine->read_until_prefix("5 ", &line);
}

// The size check guards the access to the last line but one. Comparing with quit works both ways:
// when it is false, a termination line there is a failure.
void expect_log_ends_cleanly(const EngineProcess& engine, bool quit) {
    const Lines log = engine.log_lines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().rfind("Engine Shutdown on ", 0), 0u) << log.back();
    EXPECT_EQ(log[log.size() - 2].rfind("Termination request at: ", 0) == 0, quit)
        << log[log.size() - 2];
}

// The exit is awaited before the log is read, so the engine's closing lines can be in it.
void expect_clean_exit(EngineProcess* engine, bool quit) {
    int status = -1;
    ASSERT_TRUE(engine->wait_exit(&status)) << "the engine does not end";
    EXPECT_EQ(status, 0);
    expect_log_ends_cleanly(*engine, quit);
}

std::vector<BadMove> unreadable_moves() {
    const std::string long_text(100000, 'a');
    // The text is 24 characters long with its final blank, which is also the whole reply to an
    // empty move. The long move therefore comes back as these 24 and 374 of its letters, 398 in
    // all.
    const std::string ambiguous = "Error (ambiguous move): ";
    return {
        {"", ambiguous},
        {"e2", ambiguous + "e2"},
        {"e2e4e4", ambiguous + "e2e4e4"},
        {"i2i4", ambiguous + "i2i4"},
        {"e2e9", ambiguous + "e2e9"},
        {"e2-e4", ambiguous + "e2-e4"},
        {"0-0", ambiguous + "0-0"},
        {"e2\te4", ambiguous + "e2\te4"},
        {"e7e8Q", ambiguous + "e7e8Q"},
        {"\xff\xfe\x80\x01", ambiguous + "\xff\xfe\x80\x01"},
        // The reply is cut to 398 characters; the rest of the line is dropped unread.
        {long_text, (ambiguous + long_text).substr(0, 398)},
    };
}

// The added moves can be read as moves but are refused in the position, hence the other reply
// text. Castling shows the difference: "0-0" with zeros is unreadable, "O-O" with letters is
// illegal.
std::vector<BadMove> bad_moves() {
    const std::string    illegal          = "Illegal move: ";
    std::vector<BadMove> moves            = unreadable_moves();
    const BadMove        not_legal_here[] = {
               {"O-O", illegal + "O-O"},     {"o-o-o", illegal + "o-o-o"}, {"e7e5", illegal + "e7e5"},
               {"e2e5", illegal + "e2e5"},   {"a1a1", illegal + "a1a1"},   {"g1f3q", illegal + "g1f3q"},
               {"e7e8k", illegal + "e7e8k"},
    };
    moves.insert(moves.end(), std::begin(not_legal_here), std::end(not_legal_here));
    return moves;
}

// Yields one block for a single raw write; line i is answered by entry i of bad_move_replies for
// the same list.
std::string bad_move_lines(const std::vector<BadMove>& moves) {
    std::string text;
    for (const BadMove& m : moves)
        text += "usermove " + m.text + "\n";
    return text;
}

Lines bad_move_replies(const std::vector<BadMove>& moves) {
    Lines replies;
    for (const BadMove& m : moves)
        replies.push_back(m.reply);
    return replies;
}
