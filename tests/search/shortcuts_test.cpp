// The node search's shortcuts: a lost one changes no score, so their counts pin them, on every
// root move of a few positions searched as an iteration of the driver would.
#include "search/shortcuts.h"

#include <gtest/gtest.h>

#include "rules/board.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "search/search.h"
#include "support/rules_env.h"

namespace {

struct ShortcutCase {
    const char* name;
    int         variant;
    const char* fen;
    int         side;
    int         depth;
};

// clang-format off
constexpr ShortcutCase CASES[] = {
    {"open middle game", VARIANT_NORMAL,
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", SIDE_WHITE, 4},
    {"open middle game, depth 2", VARIANT_NORMAL,
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", SIDE_WHITE, 2},
    {"Black to move",    VARIANT_NORMAL,
     "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", SIDE_BLACK, 5},
    {"Knightmate",       VARIANT_KNIGHTMATE,
     "rmbqkbmr/pppp1ppp/8/4p3/4P3/5M2/PPPP1PPP/RMBQKB1R b KQkq -", SIDE_BLACK, 4},
    {"Knightmate, depth 2", VARIANT_KNIGHTMATE,
     "rmbqkbmr/pppp1ppp/8/4p3/4P3/5M2/PPPP1PPP/RMBQKB1R b KQkq -", SIDE_BLACK, 2},
};
// clang-format on

// What searching every legal root move of a position shows.
struct Searched {
    SearchShortcuts counts;  // their growth
    int             roots;
    int             roots_cut_off;
};

// Searches every legal root move of c's position, each with the running alpha of an iteration.
Searched search_roots(const ShortcutCase& c) {
    const Board board = test_board(c.fen, c.variant);
    Board       roots{};
    movegen_legal(&roots, &board, c.side);
    const SearchShortcuts before = search_shortcuts;
    root_depth                   = 0;  // no node polls the input
    float    alpha               = SCORE_MATED;
    Searched searched{};
    for (const MoveSlot* m = roots.link; m != nullptr; m = m->next) {
        char        pv[PV_MAX + 1] = "";
        const float s = search_node(pv, &board, m->move, c.depth, 1, alpha, SCORE_ROOT_BETA);
        alpha         = s > alpha ? s : alpha;
        ++searched.roots;
        // A root move's own node, minimising, gives SCORE_MATED only when it is cut off: no
        // leaf scores that low.
        searched.roots_cut_off += s == SCORE_MATED ? 1 : 0;
    }
    movepool_free_list(&roots);
    const SearchShortcuts& after = search_shortcuts;
    searched.counts              = {after.leaves_resumed - before.leaves_resumed,
                                    after.leaves_afresh - before.leaves_afresh,
                                    after.carried_safety_answers - before.carried_safety_answers,
                                    after.fresh_legality_tests - before.fresh_legality_tests,
                                    after.cut_lines_settled - before.cut_lines_settled};
    return searched;
}

TEST(SearchShortcuts, PinnedOnAFewPositions) {
    for (const ShortcutCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const Searched         searched = search_roots(c);
        const SearchShortcuts& counts   = searched.counts;
        // Every leaf below a node of depth 3 resumes its grandparent's pass; a root move's own
        // leaves have none.
        if (c.depth > 2) {
            EXPECT_GT(counts.leaves_resumed, 0);
            EXPECT_EQ(counts.leaves_afresh, 0);
        } else {
            EXPECT_EQ(counts.leaves_resumed, 0);
            EXPECT_GT(counts.leaves_afresh, 0);
        }
        // Only a root move's legality is tested afresh; below it, a node's is answered by the
        // safety its parent handed down (a depth-2 root's replies are leaves, tested apart).
        EXPECT_EQ(counts.fresh_legality_tests, searched.roots);
        EXPECT_EQ(counts.carried_safety_answers > 0, c.depth > 2);
        // A node cut off compares its held ties only for a line its parent keeps: a root move's
        // own, or a first reply's. A first reply below the root is searched with its parent's
        // starting bound, which no leaf reaches: only root moves of depth 2 settle lines.
        EXPECT_EQ(counts.cut_lines_settled, c.depth == 2 ? searched.roots_cut_off : 0);
        if (c.depth == 2) {
            EXPECT_GT(searched.roots_cut_off, 0);
        }
    }
}

}  // namespace
