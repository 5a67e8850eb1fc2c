// The recursive search, the iteration driver, the candidate list, the root shuffle and the
// thinking output, on the worked position (White Kg6 Qa7, Black Kh8) and a few small ones.
#include "search/search.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/input.h"
#include "platform/platform.h"
#include "protocol/analysis.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "rules/board.h"
#include "rules/fen.h"
#include "rules/movepool.h"
#include "support/input_pipe.h"
#include "support/stdout_capture.h"

namespace {

constexpr const char* WORKED = "7k/Q7/6K1/8/8/8/8/8 w";
// White's king alone against no black piece: every move "stalemates" (Black has no move and
// no royal piece), so each iteration costs one node per legal root move.
constexpr const char* LONE_KING = "8/8/8/8/8/8/8/K7 w";
// Locked pawns, the kings shut in behind them: every node has a few replies and polls from depth
// 4 on, and depth 12 is reached soon.
constexpr const char* LOCKED = "k7/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/7K w";

Board board_from_fen(const char* fen) {
    Board board{};
    int   side = 0;
    char  error[FEN_ERROR_MAX];
    EXPECT_EQ(fen_read(fen, VARIANT_NORMAL, &board, &side, error), 0) << error;
    return board;
}

Move plain_move(int fx, int fy, int tx, int ty) {
    return Move{static_cast<std::int8_t>(fx),
                static_cast<std::int8_t>(fy),
                static_cast<std::int8_t>(tx),
                static_cast<std::int8_t>(ty),
                0,
                0};
}

const Move A7A8 = plain_move(0, 1, 0, 0);
const Move A7A6 = plain_move(0, 1, 0, 2);
const Move A7F7 = plain_move(0, 1, 5, 1);
const Move G6G7 = plain_move(6, 2, 6, 1);
const Move G6H7 = plain_move(6, 2, 7, 1);
const Move H8G8 = plain_move(7, 0, 6, 0);
const Move E1G1 = plain_move(4, 7, 6, 7);

std::string text_of(const Move& m) {
    return std::string{static_cast<char>('a' + m.from_x), static_cast<char>('8' - m.from_y),
                       static_cast<char>('a' + m.to_x), static_cast<char>('8' - m.to_y)};
}

// A candidate list holding the moves in the given order, every score 0.
CandidateMove* candidate_list(std::initializer_list<Move> moves) {
    CandidateMove* head = nullptr;
    CandidateMove* tail = nullptr;
    for (const Move& m : moves) {
        CandidateMove* node                   = new CandidateMove{};
        node->move                            = m;
        node->prev                            = tail;
        (tail != nullptr ? tail->next : head) = node;
        tail                                  = node;
    }
    return head;
}

struct Scored {
    std::string move;
    float       score;
    bool        operator==(const Scored&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Scored& s) {
    return os << s.move << " " << s.score;
}

std::vector<Scored> list_contents(const CandidateMove* head) {
    std::vector<Scored> out;
    for (const CandidateMove* c = head; c != nullptr; c = c->next) {
        if (c->next != nullptr) {
            EXPECT_EQ(c->next->prev, c) << "broken back link";
        }
        out.push_back({text_of(c->move), c->score});
    }
    return out;
}

// The lines of captured output; the time field of a thinking line becomes "T".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t              start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '#') {
            const std::size_t time  = line.find(' ', line.find(' ') + 1) + 1;
            const std::size_t after = line.find(' ', time);
            line.replace(time, after - time, "T");
        }
        lines.push_back(line);
    }
    return lines;
}

class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        if (movepool_slots == nullptr) {
            ASSERT_EQ(movepool_init(), 0);
        }
        movepool_reset();
        game_variant    = VARIANT_NORMAL;
        node_count      = 0;
        stop_requested  = 0;
        abort_requested = 0;
        post_thinking   = 0;
        search_count    = 0;
        clock_clear();  // no clock, and the move's seconds counted from now
    }
    void TearDown() override {
        input_.reset();
        post_thinking      = 0;
        search_count       = 0;
        search_depth_max   = 0;
        clock_move_seconds = 0;
        any_front_end      = 0;
        analysis_active    = 0;
        stop_requested     = 0;
        abort_requested    = 0;
        clock_seconds_left = NO_CLOCK;
    }
    // Standard input becomes a pipe holding text; it stays open until close_input().
    void use_input(const char* text) {
        input_.emplace();
        input_->write_text(text);
    }
    void close_input() {
        if (input_)
            input_->end_input();
    }
    // Standard input becomes a pipe, the channel's reader is started on it, then the text
    // is written and given time to arrive, as it would while the engine thinks.
    void feed_while_thinking(const char* text) {
        use_input("");
        char* none = nullptr;
        ASSERT_EQ(input_poll_line(&none, 0), -1);
        input_->write_text(text);
        platform_sleep_ms(100);
    }
    // Standard input has ended, and the channel has seen it: every poll reports the end.
    void use_ended_input() {
        use_input("");
        close_input();
        char* line = nullptr;
        while (input_poll_line(&line, 1) != 0) {
        }
    }

  private:
    std::optional<InputPipe> input_;
};

struct NodeCase {
    const char* name;
    const char* fen;
    Move        move;
    int         depth;
    int         minimizing;
    float       alpha;
    float       beta;
    float       score;
    const char* pv;
    int         nodes;
};

TEST_F(Search, NodeScoresLinesAndCounts) {
    // clang-format off
    const NodeCase cases[] = {
        {"a mate: every black reply is illegal", WORKED, A7A8, 2, 1, -999, 1000, 999.0f, "a7a8#", 1},
        {"a mate found at depth 3 as well",      WORKED, A7A8, 3, 1, -999, 1000, 999.0f, "a7a8#", 1},
        {"the only legal reply is h8g8",         WORKED, A7A6, 2, 1, -999, 1000, 9.5f, "a7a6 h8g8", 2},
        {"the root alpha 20 cuts the move off",  WORKED, A7A6, 2, 1, 20, 1000, -999.0f, "a7a6", 2},
        {"beta 5 is kept, the line recorded",    WORKED, A7A6, 2, 1, -999, 5, 5.0f, "a7a6 h8g8", 2},
        {"a maximising node reaching its beta",  "7k/8/Q5K1/8/8/8/8/8 b", H8G8, 2, 0, -999, 5,
         999.0f, "h8g8", 2},
        {"a stalemate",                          WORKED, A7F7, 2, 1, -999, 1000, 0.0f, "a7f7=", 1},
        {"depth 1 plays and evaluates",          WORKED, A7A6, 1, 1, -999, 1000, 9.5f, "a7a6", 1},
        {"an illegal move counts nothing",       WORKED, G6G7, 2, 1, -999, 1000, -1200.0f, "", 0},
        {"castling is written O-O",              "4k3/8/8/8/8/8/8/4K2R w", E1G1, 1, 1, -999, 1000,
         5.2f, "O-O", 1},
    };
    // clang-format on
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board          = board_from_fen(c.fen);
        char        pv[PV_MAX + 1] = "";
        const int   used_before    = movepool_used;
        node_count                 = 0;
        root_depth                 = c.depth;
        EXPECT_FLOAT_EQ(search_node(pv, &board, c.move, c.depth, c.minimizing, c.alpha, c.beta),
                        c.score);
        EXPECT_STREQ(pv, c.pv);
        EXPECT_EQ(node_count, c.nodes);
        EXPECT_EQ(movepool_used, used_before) << "every reply list is given back";
    }
}

TEST_F(Search, LineIsCutAt49Characters) {
    const Board board = board_from_fen(WORKED);
    // 46 characters already there: a blank and two characters of the move still fit.
    char pv[PV_MAX + 1] = "0123456789012345678901234567890123456789012345";
    root_depth          = 2;
    EXPECT_FLOAT_EQ(search_node(pv, &board, A7A6, 2, 1, -999.0f, 1000.0f), 9.5f);
    EXPECT_STREQ(pv, "0123456789012345678901234567890123456789012345 a7");
}

TEST_F(Search, ShallowIterationsNeverReadTheInput) {
    use_input("ping 1\n");
    const Board board          = board_from_fen(WORKED);
    char        pv[PV_MAX + 1] = "";
    root_depth                 = 3;
    EXPECT_FLOAT_EQ(search_node(pv, &board, A7A6, 3, 1, -999.0f, 1000.0f), 9.5f);
    char* line = nullptr;
    ASSERT_EQ(input_poll_line(&line, 1), 1);
    EXPECT_STREQ(line, "ping 1") << "the line waits for the main loop";
}

TEST_F(Search, EndOfInputEndsTheNodeThatPolls) {
    use_ended_input();
    const Board board          = board_from_fen(WORKED);
    char        pv[PV_MAX + 1] = "";
    const int   used_before    = movepool_used;
    root_depth                 = 4;  // the depth-3 replies poll before their own replies
    EXPECT_FLOAT_EQ(search_node(pv, &board, A7A6, 4, 1, -999.0f, 1000.0f), -999.0f);
    EXPECT_STREQ(pv, "a7a6") << "the ended reply cut the node off before any line was recorded";
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(stop_requested, 0);
    EXPECT_EQ(movepool_used, used_before);
}

TEST_F(Search, IterationsOfTheWorkedPosition) {
    const Board    board = board_from_fen(WORKED);
    CandidateMove* list  = candidate_list({A7A6, A7A8, G6G7});

    EXPECT_EQ(search_iteration(&board, &list, 2), 0);
    EXPECT_EQ(node_count, 3);
    EXPECT_EQ(list_contents(list),
              (std::vector<Scored>{{"a7a8", 999.0f}, {"a7a6", 9.5f}, {"g6g7", -1200.0f}}));

    // a7a8 is searched first now; a7a6 cannot beat the root alpha 999.
    EXPECT_EQ(search_iteration(&board, &list, 3), 0);
    EXPECT_EQ(node_count, 27);
    EXPECT_EQ(list_contents(list),
              (std::vector<Scored>{{"a7a8", 999.0f}, {"a7a6", -999.0f}, {"g6g7", -1200.0f}}));
    candidates_free(&list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(Search, IterationOfIllegalMovesOnly) {
    const Board    board = board_from_fen(WORKED);
    CandidateMove* list  = candidate_list({G6G7, G6H7});
    post_thinking        = 1;
    StdoutCapture capture;
    EXPECT_EQ(search_iteration(&board, &list, 2), -1);
    const std::vector<std::string> out = lines_of(capture.stop_text());
    EXPECT_EQ(list_contents(list), (std::vector<Scored>{{"g6g7", -1200.0f}, {"g6h7", -1200.0f}}));
    // The line field is empty: the thinking line ends with the blank before it.
    EXPECT_EQ(out, (std::vector<std::string>{"2 -120000 T 0 "}));
    candidates_free(&list);
}

TEST_F(Search, ThinkingLineOfAMateInOne) {
    const Board    board = board_from_fen(WORKED);
    CandidateMove* list  = candidate_list({A7A6, A7A8, G6G7});
    post_thinking        = 1;
    stopwatch_start();
    StdoutCapture capture;
    EXPECT_EQ(search_iteration(&board, &list, 2), 0);
    EXPECT_EQ(lines_of(capture.stop_text()), (std::vector<std::string>{"2 99900 T 3 a7a8#"}));
    candidates_free(&list);
}

TEST_F(Search, InterruptedIterationKeepsTheEarlierScores) {
    const Board    board = board_from_fen(WORKED);
    CandidateMove* list  = candidate_list({A7A6, A7A8, G6G7});
    ASSERT_EQ(search_iteration(&board, &list, 2), 0);  // a7a8 999, a7a6 9.5, g6g7 -1200

    // At depth 4 the mate needs no poll; a7a6 polls, meets the end of input and is dropped,
    // though its two nodes are counted.
    use_ended_input();
    post_thinking = 1;
    StdoutCapture capture;
    EXPECT_EQ(search_iteration(&board, &list, 4), 0);
    EXPECT_EQ(lines_of(capture.stop_text()), (std::vector<std::string>{"4 99900 T 3 a7a8#"}));
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(list_contents(list),
              (std::vector<Scored>{{"a7a8", 999.0f}, {"a7a6", 9.5f}, {"g6g7", -1200.0f}}));
    candidates_free(&list);
}

TEST_F(Search, IterationInterruptedInItsFirstMoveSendsNoLine) {
    const Board    board = board_from_fen(WORKED);
    CandidateMove* list  = candidate_list({A7A6, A7A8, G6G7});
    use_ended_input();
    post_thinking = 1;
    StdoutCapture capture;
    EXPECT_EQ(search_iteration(&board, &list, 4), 0) << "the old scores 0 are above -999";
    EXPECT_EQ(capture.stop_text(), "");
    EXPECT_EQ(list_contents(list),
              (std::vector<Scored>{{"a7a6", 0.0f}, {"a7a8", 0.0f}, {"g6g7", 0.0f}}));
    candidates_free(&list);
}

TEST_F(Search, CandidatesSortDescendingWithTiesInInsertionOrder) {
    CandidateMove* list = nullptr;
    const struct {
        Move  move;
        float score;
    } inserts[] = {{A7A6, 1.0f}, {A7A8, 3.0f}, {G6G7, 1.0f}, {G6H7, 2.0f}, {A7F7, 3.0f}};
    for (const auto& in : inserts) {
        CandidateMove node{};
        node.move  = in.move;
        node.score = in.score;
        candidates_insert_sorted(&list, &node);
    }
    EXPECT_EQ(list_contents(list),
              (std::vector<Scored>{
                  {"a7a8", 3.0f}, {"a7f7", 3.0f}, {"g6h7", 2.0f}, {"a7a6", 1.0f}, {"g6g7", 1.0f}}));
    EXPECT_EQ(list->prev, nullptr);
    candidates_free(&list);
}

// A work record whose list holds n moves; move i (front first) has from_x i % 8, to_x i / 8.
Board numbered_moves(int n) {
    Board work{};
    for (int i = n - 1; i >= 0; --i) {
        MoveSlot* s = movepool_alloc();
        s->move     = plain_move(i % 8, 0, i / 8, 0);
        s->next     = work.link;
        work.link   = s;
    }
    return work;
}

std::vector<int> numbers_of(const Board& work) {
    std::vector<int> out;
    for (const MoveSlot* s = work.link; s != nullptr; s = s->next)
        out.push_back(s->move.from_x + 8 * s->move.to_x);
    return out;
}

TEST_F(Search, ShuffleWithAFixedSeed) {
    Board                        work = numbered_moves(5);
    std::vector<const MoveSlot*> slots_before;
    for (const MoveSlot* s = work.link; s != nullptr; s = s->next)
        slots_before.push_back(s);
    platform_srand(7);  // draws 61, 17422, 15215, 7040, 15521: exchanges 1-2, 2-2, 3-1, 4-2
    shuffle_moves(&work);
    EXPECT_EQ(numbers_of(work), (std::vector<int>{0, 3, 4, 2, 1}));
    std::vector<const MoveSlot*> slots_after;
    for (const MoveSlot* s = work.link; s != nullptr; s = s->next)
        slots_after.push_back(s);
    EXPECT_EQ(slots_after, slots_before) << "the slots keep their places, only the moves move";
    movepool_free_list(&work);
}

// The shuffle's reach pinned as data: of a list of 40 moves, exactly the first 31 are permuted
// (the move at position 30 among them; at seed 1 it goes to position 20), and the other nine
// stay in place. It changes only if the shuffle does, which would change every game's choices.
TEST_F(Search, ShufflePermutesExactlyTheFirst31Of40Moves) {
    Board work = numbered_moves(40);
    platform_srand(1);
    shuffle_moves(&work);
    const std::vector<int> expected = {24, 17, 16, 12, 4,  20, 10, 27, 3,  2,  14, 8, 22, 21,
                                       23, 0,  11, 7,  29, 6,  30, 15, 25, 13, 9,  1, 5,  26,
                                       18, 28, 19, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    EXPECT_EQ(numbers_of(work), expected);
    movepool_free_list(&work);
}

// The depths of the thinking lines of one search, and the last line.
struct SearchOutput {
    int              result;
    std::vector<int> depths;
    std::string      last;
};

SearchOutput run_search(const Board& board, int side) {
    int from_x = -1, from_y = -1, to_x = -1, to_y = -1, promotion = -1, double_step = -1;
    post_thinking = 1;
    StdoutCapture capture;
    SearchOutput  out;
    out.result =
        search_best_move(&board, &from_x, &from_y, &to_x, &to_y, &promotion, &double_step, side);
    const std::vector<std::string> lines = lines_of(capture.stop_text());
    for (const std::string& line : lines)
        if (line[0] != '#')
            out.depths.push_back(std::stoi(line));
    out.last = lines.empty() ? "" : lines.back();
    return out;
}

std::vector<int> depth_range(int first, int last) {
    std::vector<int> out;
    for (int d = first; d <= last; ++d)
        out.push_back(d);
    return out;
}

TEST_F(Search, DepthScheduleBySearchCountAndClock) {
    const Board board = board_from_fen(LONE_KING);
    const struct {
        const char* name;
        int         searches_before;
        int         clock;
        int         depth_max;     // "sd", 0 none
        int         move_seconds;  // "st", 0 none
        int         last_depth;
    } cases[] = {
        {"first search of a game", 0, NO_CLOCK, 0, 0, 5},
        {"first search with a clock", 0, 300, 0, 0, 5},
        {"second search without a clock", 1, NO_CLOCK, 0, 0, 6},
        {"second search with a clock", 1, 300, 0, 0, 5},
        {"third search", 2, NO_CLOCK, 0, 0, 12},
        {"later search with a clock", 7, 300, 0, 0, 12},
        {"a depth limit below the schedule", 2, NO_CLOCK, 7, 0, 7},
        {"a depth limit above it", 0, 300, 9, 0, 5},
        {"a depth limit of 1: the first iteration runs", 0, NO_CLOCK, 1, 0, 2},
        {"a time per move deepens from the first search", 0, 300, 0, 5, 12},
        {"both", 0, NO_CLOCK, 8, 5, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        search_count           = c.searches_before;
        clock_seconds_left     = c.clock;
        search_depth_max       = c.depth_max;
        clock_move_seconds     = c.move_seconds;
        const SearchOutput out = run_search(board, SIDE_WHITE);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.depths, depth_range(2, c.last_depth));
        EXPECT_EQ(search_count, c.searches_before + 1);
        EXPECT_EQ(out.last.rfind("# Move pool peak: ", 0), 0u) << out.last;
    }
}

// Analysis deepens as far as the third search of a game, sends a thinking line per iteration
// without "post", ignores the clock and the depth limit of play, and is no search of the game.
TEST_F(Search, AnalysisDeepensWithThinkingLinesAndLeavesTheGamesCount) {
    use_input("");  // nothing arrives while it thinks
    const Board board  = board_from_fen(LOCKED);
    search_count       = 1;
    search_depth_max   = 3;
    clock_seconds_left = 1;  // would stop any search of the game at its first poll
    StdoutCapture capture;
    EXPECT_EQ(search_analyse(&board, SIDE_WHITE), 0);
    std::vector<int> depths;
    for (const std::string& line : lines_of(capture.stop_text()))
        if (line[0] != '#')
            depths.push_back(std::stoi(line));
    EXPECT_EQ(depths, depth_range(2, 12));
    EXPECT_EQ(search_count, 1);
    EXPECT_EQ(root_moves, root_moves_done);
    EXPECT_GT(root_moves, 0);
}

// A command that changes the analysed position (here "exit") stops the analysis at its next
// poll: the iteration it interrupted sends no line, and the lines after it are left unread for
// what follows the analysis.
TEST_F(Search, AnAnalysisStoppedByACommandSendsNoLineForTheIterationAndReadsNoMore) {
    any_front_end   = 1;
    analysis_active = 1;
    ASSERT_NO_FATAL_FAILURE(feed_while_thinking("exit\nping 5\n"));
    const Board   board = board_from_fen(LOCKED);
    StdoutCapture capture;
    EXPECT_EQ(search_analyse(&board, SIDE_WHITE), 0);
    std::vector<int>  depths;
    const std::string out = capture.stop_text();
    for (const std::string& line : lines_of(out))
        if (!line.empty() && line[0] != '#')
            depths.push_back(std::atoi(line.c_str()));
    ASSERT_EQ(analysis_active, 0) << "the search never read the command: " << out;
    EXPECT_GE(root_depth, 4) << "depth 4 polls first";
    EXPECT_EQ(depths, depth_range(2, root_depth - 1)) << "the interrupted iteration sent a line";
    char* line = nullptr;
    ASSERT_EQ(input_poll_line(&line, 1), 1);
    EXPECT_STREQ(line, "ping 5");
}

TEST_F(Search, RequestsLeftFromAnEarlierSearchAreCleared) {
    const Board board = board_from_fen(LONE_KING);
    stop_requested    = 1;
    abort_requested   = 1;
    EXPECT_EQ(run_search(board, SIDE_WHITE).depths, depth_range(2, 5));
    EXPECT_EQ(stop_requested, 0);
    EXPECT_EQ(abort_requested, 0);
}

TEST_F(Search, BestMoveResults) {
    int fx = -1, fy = -1, tx = -1, ty = -1, promotion = -1, double_step = -1;
    {
        SCOPED_TRACE("no move at all: -4 and no output");
        const Board        board = board_from_fen("7k/8/8/8/8/8/8/8 w");
        const SearchOutput out   = run_search(board, SIDE_WHITE);
        EXPECT_EQ(out.result, -4);
        EXPECT_TRUE(out.depths.empty());
        EXPECT_EQ(out.last, "");
    }
    {
        SCOPED_TRACE("mated: every move illegal, resign without a pool line");
        const Board        board = board_from_fen("8/8/8/8/8/6k1/6q1/7K w");
        const SearchOutput out   = run_search(board, SIDE_WHITE);
        EXPECT_EQ(out.result, -3);
        EXPECT_EQ(out.depths, (std::vector<int>{2}));
        EXPECT_EQ(out.last, "2 -120000 T 0 ");
    }
    {
        SCOPED_TRACE("a mate in one of the worked position, as the first search of a game");
        use_input("");  // stays open: the polls from depth 4 on find nothing
        search_count            = 0;
        post_thinking           = 0;
        const Board board       = board_from_fen(WORKED);
        const int   used_before = movepool_used;
        ASSERT_EQ(
            search_best_move(&board, &fx, &fy, &tx, &ty, &promotion, &double_step, SIDE_WHITE), 0);
        // Four queen moves mate (a8, b8, g7, h7); the shuffle decides among them.
        Board after = board;
        board_make_move(&after, fx, fy, tx, ty, promotion, double_step);
        EXPECT_EQ(board_in_check(&after, SIDE_BLACK), 0) << text_of(plain_move(fx, fy, tx, ty));
        EXPECT_EQ(board_has_legal_move(&after, SIDE_BLACK), -1);
        EXPECT_EQ(promotion, 0);
        EXPECT_EQ(double_step, 0);
        EXPECT_EQ(movepool_used, used_before) << "the root moves are given back";
    }
}

}  // namespace
