// search/node.h - what the node search and the leaves below its depth-2 nodes share: what a position
// carries on to its replies (Carried), and the leaves' entry.
#pragma once

#include <cstdint>

#include "rules/board.h"
#include "rules/movepool.h"
#include "rules/royal_safety.h"
#include "search/evaluate.h"
#include "search/pv.h"

// The grandparent's pass: the float pass over the position of a node whose grandchildren are
// leaves. A leaf differs from that position only on the squares its two moves changed, and
// resumes the pass at the first of them. Made for the first leaf that needs a float score.
struct GrandparentPass {
    const Board*  board;
    std::uint64_t occupied;  // the squares of board's pieces
    bool          made;
    EvalPass      pass;
};

// What a position hands on to the nodes of its replies, which need not work it out again.
struct Carried {
    EvalTally        tally;  // for the evaluated side
    BoardOccupancy   occupancy;
    RoyalSafety      safety;            // of the side to move
    bool             has_safety;        // false before a root move: each is tested afresh
    GrandparentPass* grandparent_pass;  // for the leaves two plies below, else null
    // Neither side had more than one royal piece at the root, so neither has in any node: no
    // move makes one (pawns promote to other kinds).
    bool one_royal_each;
};

// The squares whose pieces' moves need a trial to know whether they leave the side to move's
// royal piece attacked. The trial policy knows only a side's first royal piece, so with more
// than one every move is tried.
inline std::uint64_t trial_squares(const Carried& carried, const Board* position) {
    return carried.one_royal_each ? board_trial_squares(carried.safety, position)
                                  : ~std::uint64_t{0};
}

// A node without a legal reply: mate when the side to move is in check, else stalemate.
inline float no_reply_score(PvLine* line, const RoyalSafety& safety, int minimizing) {
    if (!safety.attacked) {
        line->moves[0].mark = '=';
        return SCORE_STALEMATE;
    }
    line->moves[0].mark = '#';
    return minimizing == 1 ? SCORE_MATES : SCORE_MATED;
}

// What the leaves of one node share, the node whose replies are leaves: its position and
// what it carries on to them (the occupancy, the safety of the leaves' mover), the leaves' mover, the
// tallies of the mover's moves for the evaluated side, the orientation of the leaves' scores,
// the squares whose pieces' moves are tried for legality and, when the node has a parent, the
// grandparent's pass and the squares the node's own move changed.
struct LeafContext {
    const Board*     position;
    const Carried*   carried;  // what the node hands on to the leaves
    Side             mover;
    EvalMoveTallies  tallies;
    float            orientation;  // -1 in a minimising node
    std::uint64_t    trial_squares;
    GrandparentPass* grandparent_pass;
    std::uint64_t    parent_changed;
};

// The search of a node whose replies are leaves, into replies (the pool's newest list,
// committed here). Its leaves take nothing from the pool, so they are generated as they are
// met; those a cut-off left ungenerated still count for the pool's peak. With too little room
// left the list would drop the last moves generated, and those are met first: then they are
// all generated first.
float leaves_node_search(PvLine* line, const LeafContext& context, MoveList* list, int minimizing,
                         float alpha, float beta);
