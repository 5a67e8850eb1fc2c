// search/node_search.cpp - the recursive search of one root move.
//
// A plain minimax over single-precision scores seen from the engine's side, with cut-offs in
// which every node hands its replies only its own running bound and resets the other to
// +-999. Positions are copied into every node (no undo); replies live in the move pool's list
// stack. What a position carries (tally, occupied squares, royal pieces) becomes after a move is
// worked out from the move and handed to the node, and the leaves are tallied exactly before
// any float score is computed.
#include <cstdint>

#include "rules/board.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/royal_safety.h"
#include "search/evaluate.h"
#include "search/node.h"
#include "search/poll.h"
#include "search/pv.h"
#include "search/search.h"
#include "search/shortcuts.h"

namespace {

// Whether the move leaves the mover's royal piece attacked. A node's own move needs no
// attack test when the safety its parent carried vouches for it.
bool node_move_exposes_royal(const Carried& carried, const Board* board, const Board* position,
                             const Move& move, Side mover) {
    if (!carried.has_safety) {
        ++search_shortcuts.fresh_legality_tests;
        return board_in_check(position, mover) == 0;
    }
    ++search_shortcuts.carried_safety_answers;
    const RoyalSafety& safety = carried.safety;
    if (board_move_surely_safe(safety, board, move.from_x, move.from_y, move.to_x))
        return false;
    const auto trial = [&] {
        return board_royal_attacked_after(safety, board, position, move, mover, &carried.occupancy);
    };
    return board_move_exposes_royal(safety, board, &carried.occupancy, move.from_x, move.from_y,
                                    move.to_x, move.to_y, mover, trial);
}

// What position, reached from board by move of mover (which changed the squares of changed),
// hands on to its replies' nodes, worked out from what board was handed; the grandparent pass
// is left to the caller.
Carried carried_to_replies(const Carried& carried, const Board* board, const Board* position,
                           const Move& move, std::uint64_t changed, Side mover, Side eval_side) {
    Carried to_replies;
    to_replies.occupancy  = board_occupancy_after(carried.occupancy, position, changed);
    to_replies.safety     = carried.has_safety
                                ? board_royal_safety_after(carried.safety, board, position,
                                                           to_replies.occupancy, move, mover)
                                : board_royal_safety(position, board_other_side(mover));
    to_replies.has_safety = true;
    evaluate_tally_after_move(evaluate_move_tallies(carried.tally, eval_side, mover), board,
                              position, move, changed, &to_replies.tally);
    to_replies.grandparent_pass = nullptr;
    to_replies.one_royal_each   = carried.one_royal_each;
    return to_replies;
}

// Leaves are scored for the engine's side, the mover of a minimising node's move; the same
// side in every node of one search.
Side evaluated_side(Side mover, int minimizing) {
    return minimizing == 1 ? mover : board_other_side(mover);
}

Side moving_side(const Board* board, const Move& move) {
    return board->squares[move.from_x][move.from_y].side == SIDE_BLACK ? SIDE_BLACK : SIDE_WHITE;
}

float search_subtree(PvLine* line, const Board* board, const Carried& carried, const Move& move,
                     int depth, int minimizing, float alpha, float beta);

// The replies of a node searched to depth each, newest first as in the pool's list, each
// handed carried. Gives the node's score.
float replies_search(PvLine* line, const Board* position, const Carried& carried,
                     const MoveList& replies, int depth, int minimizing, float alpha, float beta) {
    // Far enough from the root and from the leaves to look at the input and the clock.
    const bool polls    = root_depth - 1 > depth && depth > 1;
    bool       recorded = false;
    int        legal    = 0;
    PvLine     reply_line;
    for (int r = replies.count - 1; r >= 0; --r) {
        const Move& q = replies.moves[r];
        if (polls && poll_ends_node())
            return SCORE_MATED;
        reply_line.length            = 0;
        reply_line.kept_when_cut_off = !recorded;
        const float s =
            minimizing == 1
                ? search_subtree(&reply_line, position, carried, q, depth, 0, SCORE_MATED, beta)
                : search_subtree(&reply_line, position, carried, q, depth, 1, alpha, SCORE_MATES);
        if (s <= SCORE_ILLEGAL_AT_MOST)
            continue;
        ++legal;
        bool better = false;
        if (minimizing == 1) {
            if (s <= alpha)
                return SCORE_MATED;
            better = s < beta;
            if (better)
                beta = s;
        } else {
            if (s >= beta)
                return SCORE_MATES;
            better = s > alpha;
            if (better)
                alpha = s;
        }
        // The first legal reply's line stands until a reply improves the bound.
        if (better || !recorded) {
            pv_record(line, reply_line);
            recorded = true;
        }
    }
    if (legal == 0)
        return no_reply_score(line, carried.safety, minimizing);
    return minimizing == 1 ? beta : alpha;
}

// What the leaves below a node share: position and to_replies are the node's, leaf_mover moves in the
// leaves, and grandparent_pass and changed come from the node's own move.
LeafContext leaf_context(const Board* position, const Carried& to_replies, Side leaf_mover,
                         Side eval_side, int minimizing, GrandparentPass* grandparent_pass,
                         std::uint64_t changed) {
    return {position,
            &to_replies,
            leaf_mover,
            evaluate_move_tallies(to_replies.tally, eval_side, leaf_mover),
            minimizing == 1 ? -1.0f : 1.0f,
            trial_squares(to_replies, position),
            grandparent_pass,
            changed};
}

// The recursive search behind search_node; the principal variation is kept as moves. carried
// holds what board hands on. depth counts the node's own move: 1 for a leaf, 2 for a node
// whose replies are leaves.
float search_subtree(PvLine* line, const Board* board, const Carried& carried, const Move& move,
                     int depth, int minimizing, float alpha, float beta) {
    // The node's position, unless its move is illegal.
    const Side mover = moving_side(board, move);
    Board      position;
    board_copy_position(&position, board);
    board_make_listed_move(&position, move);
    if (node_move_exposes_royal(carried, board, &position, move, mover))
        return SCORE_ILLEGAL;
    ++node_count;
    line->length         = 1;
    line->moves[0]       = pv_move(board, move);
    const Side eval_side = evaluated_side(mover, minimizing);
    if (depth <= 1)  // a leaf, scored as it stands
        return evaluate_position(&position, eval_side);

    // What the node hands on to its replies, which the pool's newest list holds.
    const std::uint64_t changed = board_move_squares(board, move);
    Carried             to_replies =
        carried_to_replies(carried, board, &position, move, changed, mover, eval_side);
    const Side replies_mover = board_other_side(mover);
    MoveList   replies       = movepool_list_begin();
    float      score         = 0.0f;
    if (depth == 2) {  // the replies are leaves, listed as they are met
        const LeafContext leaves = leaf_context(&position, to_replies, replies_mover, eval_side,
                                                minimizing, carried.grandparent_pass, changed);
        score = leaves_node_search(line, leaves, &replies, minimizing, alpha, beta);
    } else {                          // the replies are nodes, listed at once
        GrandparentPass grandparent;  // its pass made only when a leaf below needs it
        grandparent.board    = &position;
        grandparent.occupied = board_occupied(to_replies.occupancy);
        grandparent.made     = false;
        if (depth == 3)  // the grandchildren are leaves
            to_replies.grandparent_pass = &grandparent;
        movegen_pieces_list(&replies, &position, to_replies.safety, to_replies.occupancy,
                            to_replies.occupancy.of_side[replies_mover]);
        movepool_list_commit(replies);
        score = replies_search(line, &position, to_replies, replies, depth - 1, minimizing, alpha,
                               beta);
    }
    movepool_list_end(replies);
    return score;
}

}  // namespace

float search_node(char* pv, const Board* board, const Move& root_move, int depth, int minimizing,
                  float alpha, float beta) {
    Carried carried{};
    evaluate_tally(board, evaluated_side(moving_side(board, root_move), minimizing),
                   &carried.tally);
    carried.occupancy      = board_occupancy(board);
    carried.one_royal_each = count_pieces(board, SIDE_WHITE, KIND_KING) <= 1 &&
                             count_pieces(board, SIDE_BLACK, KIND_KING) <= 1;
    PvLine line;
    line.length            = 0;
    line.kept_when_cut_off = true;
    const float s =
        search_subtree(&line, board, carried, root_move, depth, minimizing, alpha, beta);
    pv_append_text(pv, line);
    return s;
}
