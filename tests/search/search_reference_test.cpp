// The engine's recursive search against its plain form (support/reference_search): the same
// score to the bit, the same line, the same node count and the same move pool peak (the
// engine lists a node's leaves only as far as it meets them) for the root moves of positions of
// both variants (every root move at depths 1 and 2, the first few also at 3 and 4), maximising
// and minimising, at the windows where a cut-off changes its mind (+-999, the node's own score
// and its float neighbours) and at windows drawn from a fixed seed. The engine's shortcuts as a
// whole (integer tallies handed from node to node and taken from the move, floats only on ties
// that still count, held until a better tally or the node's end, and resumed from a
// grandparent's pass, legality trials skipped when the parent's facts vouch for a move, royal
// pieces and occupied squares carried along) are checked here; their parts have literal twins
// in the rules and evaluation tests. The position with many quiet moves that tie holds more ties
// at once than the search keeps before it compares them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "protocol/clock.h"
#include "rules/board.h"
#include "rules/fen.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "search/search.h"
#include "support/input_pipe.h"
#include "support/reference_search.h"
#include "support/rules_env.h"

namespace {

// The bits of a float and back, as std::bit_cast gives them (the C++ library of the
// WebAssembly build has no std::bit_cast yet).
template <typename To, typename From> To bits_as(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

struct ReferencePosition {
    const char* name;
    int         variant;
    const char* fen;
    // Root moves (from the front of the generated list) searched to depth 3 and to depth 4;
    // -1 all. Every root move is searched to depths 1 and 2.
    int depth3_moves;
    int depth4_moves;
};

// clang-format off
constexpr ReferencePosition POSITIONS[] = {
    {"start",                        VARIANT_NORMAL, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6, 1},
    {"italian, White may castle",    VARIANT_NORMAL, "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq -", 6, 1},
    {"kiwipete, castling both ways", VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 0},
    {"en passant in an opening",     VARIANT_NORMAL, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", 6, 1},
    {"en passant would expose",      VARIANT_NORMAL, "8/8/8/K2pP2r/8/8/8/7k w - d6", -1, 3},
    {"rook ending, pawns to pass",   VARIANT_NORMAL, "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - -", -1, 2},
    {"king and pawn",                VARIANT_NORMAL, "8/8/4k3/8/4P3/4K3/8/8 w - -", -1, 3},
    {"promotions on both sides",     VARIANT_NORMAL, "3r3k/4P3/8/8/8/8/1p6/K7 w - -", -1, 3},
    {"mate in two",                  VARIANT_NORMAL, "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -", 6, 1},
    {"back-rank mate in one",        VARIANT_NORMAL, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -", -1, 2},
    {"stalemate in one",             VARIANT_NORMAL, "k7/8/2Q5/8/8/8/8/7K w - -", -1, 3},
    {"queen mates, king must not",   VARIANT_NORMAL, "7k/Q7/6K1/8/8/8/8/8 w - -", -1, 4},
    {"in check, castling lost",      VARIANT_NORMAL, "4k3/8/8/8/8/8/8/r3K2R w K -", -1, 3},
    {"Black in check from a bishop", VARIANT_NORMAL, "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq -", -1, 2},
    {"mated: every move illegal",    VARIANT_NORMAL, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", -1, 3},
    {"White without a royal piece",  VARIANT_NORMAL, "4k3/8/8/8/8/8/3PP3/8 w - -", -1, 3},
    {"two royal pieces, one to pass", VARIANT_NORMAL, "7k/8/8/8/8/b7/2K5/1K6 w - -", -1, -1},
    {"many quiet moves that tie",    VARIANT_NORMAL, "k7/8/8/3Q4/8/2B2B2/8/K7 b - -", -1, 1},
    {"knightmate start",             VARIANT_KNIGHTMATE, "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq -", 6, 1},
    {"knightmate centre, castling",  VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq -", 4, 0},
    {"knightmate en passant",        VARIANT_KNIGHTMATE, "rmbqkbmr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RMBQKBMR b KQkq e3", 6, 1},
    {"knightmate promotions",        VARIANT_KNIGHTMATE, "8/1P6/8/3k4/8/2M5/4P1p1/4K3 b - -", -1, 2},
    {"knightmate royal piece checked", VARIANT_KNIGHTMATE, "8/8/8/8/2K5/7r/8/2r1k3 w - -", -1, 3},
};
// clang-format on

struct Window {
    float alpha;
    float beta;
};

struct NodeResult {
    std::uint32_t score_bits;
    std::string   line;
    int           nodes;
    int           pool_peak;  // the move pool's, counted from 0 at the node
    bool          operator==(const NodeResult&) const = default;
};

std::string describe(const NodeResult& r) {
    std::ostringstream out;
    out << bits_as<float>(r.score_bits) << " (bits " << std::hex << r.score_bits << std::dec
        << ") \"" << r.line << "\" nodes " << r.nodes << " pool peak " << r.pool_peak;
    return out.str();
}

// One bound drawn from the seeded generator: the node's own score, a whole number of
// twentieths near it or anywhere, an arbitrary float, or a mate value.
float draw_bound(std::mt19937& rng, float own) {
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    switch (pick(5)) {
    case 0:
        return own;
    case 1:
        return own + static_cast<float>(pick(7) - 3) / 20.0f;
    case 2:
        return static_cast<float>(pick(401) - 200) / 20.0f;
    case 3:
        return static_cast<float>(pick(200001) - 100000) / 10000.0f;
    default:
        return pick(2) == 0 ? SCORE_MATED : SCORE_MATES;
    }
}

class SearchReference : public ::testing::Test {
  protected:
    void SetUp() override {
        node_count      = 0;
        stop_requested  = 0;
        abort_requested = 0;
        clock_clear();
    }
    void TearDown() override {
        stop_requested  = 0;
        abort_requested = 0;
        game_variant    = VARIANT_NORMAL;
    }

    // Runs one of the two searches: root_depth is the node's depth, so the depth-4 searches
    // poll (an idle input and no clock never end a node).
    template <typename SearchFn>
    NodeResult run(SearchFn search, const Board& board, const Move& move, int depth, int minimizing,
                   Window w) {
        char pv[PV_MAX + 1] = "";
        clock_clear();
        root_depth = depth;
        node_count = 0;
        movepool_reset_peak();
        const float s = search(pv, &board, move, depth, minimizing, w.alpha, w.beta);
        EXPECT_EQ(stop_requested, 0);
        EXPECT_EQ(abort_requested, 0);
        return {bits_as<std::uint32_t>(s), pv, node_count, movepool_peak()};
    }

    // Compares the engine with the reference on one node; reports the first few differences.
    // Gives the reference's result.
    NodeResult compare(const char* position, const Board& board, const Move& move, int depth,
                       int minimizing, Window w) {
        const int        used      = movepool_used;
        const NodeResult engine    = run(search_node, board, move, depth, minimizing, w);
        const NodeResult reference = run(reference_search_node, board, move, depth, minimizing, w);
        EXPECT_EQ(movepool_used, used) << "every reply list is given back";
        ++compared_;
        if (engine != reference && ++differences_ <= 10)
            ADD_FAILURE() << position << ": " << test_move_text(move) << " depth " << depth
                          << " minimizing " << minimizing << " window (" << w.alpha << ", "
                          << w.beta << ")\n  engine    " << describe(engine) << "\n  reference "
                          << describe(reference);
        return reference;
    }

    // The root's window first; a leaf ignores its window. The nodes whose replies are leaves
    // try every window worth trying, deeper ones (which hand their bounds down to such nodes)
    // the node's own score as either bound and a window drawn at random.
    void compare_windows(const char* position, const Board& board, const Move& move, int depth,
                         int minimizing) {
        const NodeResult root =
            compare(position, board, move, depth, minimizing, {SCORE_MATED, SCORE_ROOT_BETA});
        if (depth == 1 || root.nodes == 0)
            return;
        const float         own     = bits_as<float>(root.score_bits);
        std::vector<Window> windows = {
            {own, SCORE_ROOT_BETA}, {SCORE_MATED, own}, random_window(own)};
        if (depth == 2) {
            const float below = std::nextafter(own, -2000.0f);
            const float above = std::nextafter(own, 2000.0f);
            windows.insert(windows.end(), {{SCORE_MATED, SCORE_MATES},
                                           {SCORE_MATES, SCORE_ROOT_BETA},
                                           {SCORE_MATED, SCORE_MATED},
                                           {below, above}});
        }
        for (const Window& w : windows)
            compare(position, board, move, depth, minimizing, w);
    }

    // A window of two bounds drawn from the seeded generator, in order.
    Window random_window(float own) {
        float a = draw_bound(rng_, own);
        float b = draw_bound(rng_, own);
        if (b < a)
            std::swap(a, b);
        return {a, b};
    }

    void compare_position(const ReferencePosition& p) {
        SCOPED_TRACE(p.name);
        Board board{};
        int   side = 0;
        char  error[FEN_ERROR_MAX];
        ASSERT_EQ(fen_read(p.fen, p.variant, &board, &side, error), 0) << error;
        game_variant = p.variant;
        Board roots{};
        movegen_all(&roots, &board, side);
        ASSERT_NE(roots.link, nullptr);
        int index = 0;
        for (const MoveSlot* m = roots.link; m != nullptr; m = m->next, ++index) {
            int max_depth = 2;
            if (p.depth3_moves < 0 || index < p.depth3_moves)
                max_depth = 3;
            if (p.depth4_moves < 0 || index < p.depth4_moves)
                max_depth = 4;
            for (int depth = 1; depth <= max_depth; ++depth)
                for (const int minimizing : {1, 0})
                    compare_windows(p.name, board, m->move, depth, minimizing);
        }
        movepool_free_list(&roots);
    }

    std::mt19937 rng_{20261216};
    int          compared_    = 0;
    int          differences_ = 0;

  private:
    InputPipe idle_input_;  // stays open and empty: the polls find nothing
};

TEST_F(SearchReference, NormalChessNodesEqualThePlainSearch) {
    for (const ReferencePosition& p : POSITIONS)
        if (p.variant == VARIANT_NORMAL)
            compare_position(p);
    EXPECT_EQ(differences_, 0) << "of " << compared_ << " nodes compared";
}

TEST_F(SearchReference, KnightmateNodesEqualThePlainSearch) {
    for (const ReferencePosition& p : POSITIONS)
        if (p.variant == VARIANT_KNIGHTMATE)
            compare_position(p);
    EXPECT_EQ(differences_, 0) << "of " << compared_ << " nodes compared";
}

// With most of the pool taken a list of replies may run out of room and drop the moves
// generated last, which a node meets first: the engine then lists a node's leaves in full
// before it meets them. Its nodes still equal the plain search's, which takes a slot per move,
// with room for every list and with too little room for some.
TEST_F(SearchReference, NodesEqualThePlainSearchWithLittleRoomInThePool) {
    for (const int room : {1700, 100}) {
        SCOPED_TRACE(room);
        Board hog{};
        while (movepool_used < MOVEPOOL_SIZE - room) {
            MoveSlot* const slot = movepool_alloc();
            ASSERT_NE(slot, nullptr);
            slot->next = hog.link;
            hog.link   = slot;
        }
        for (const ReferencePosition& p : POSITIONS)
            if (p.depth4_moves == 0)  // kiwipete, and Knightmate's centre
                compare_position(p);
        movepool_free_list(&hog);
    }
    EXPECT_EQ(differences_, 0) << "of " << compared_ << " nodes compared";
}

}  // namespace
