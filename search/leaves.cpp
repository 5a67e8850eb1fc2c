// search/leaves.cpp - the replies of a node whose replies are leaves: listed as they are met,
// tallied exactly, and given a float score only where a comparison needs one.
#include <bit>
#include <cassert>
#include <utility>

#include "rules/board.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "search/held_ties.h"
#include "search/node.h"
#include "search/shortcuts.h"

SearchShortcuts search_shortcuts = {};

namespace {

// No piece has more moves than a queen in the middle of an empty board, and no side more
// pieces than there are squares.
constexpr int MOVES_PER_SIDE_MAX = 27 * 64;

// A leaf's score as its node compares it: negated in a minimising node, so that the node
// always keeps the highest. The twentieths are known at once; the leaf is played on a board,
// and its float score computed, only when a test or a comparison needs them. Most leaves need
// neither: a leaf takes a slot only then (leaf_hold), or when it becomes the best.
struct LeafScore {
    const Move* move;  // in the node's list of replies; null for a bound
    int         twentieths;
    bool        known;
    float       value;   // once known
    bool        played;  // board holds the leaf
    Board       board;
};

// Makes the slot hold the leaf of move q, not played and not scored, unless it holds it
// already: each reply is met once, so a slot holding q holds it from earlier in q's turn.
void leaf_hold(LeafScore* leaf, const Move* q) {
    if (leaf->move == q)
        return;
    leaf->move   = q;
    leaf->played = false;
    leaf->known  = false;
}

// The same, with the leaf's tally in twentieths.
LeafScore* leaf_held(LeafScore* leaf, const Move* q, int twentieths) {
    leaf_hold(leaf, q);
    leaf->twentieths = twentieths;
    return leaf;
}

const Board* leaf_board(LeafScore* leaf, const LeafContext& context) {
    if (!leaf->played) {
        board_copy_position(&leaf->board, context.position);
        board_make_listed_move(&leaf->board, *leaf->move);
        leaf->played = true;
    }
    return &leaf->board;
}

float leaf_float_score(const Board* leaf, const LeafContext& context, std::uint64_t changed) {
    GrandparentPass* const grandparent = context.grandparent_pass;
    const int              side        = context.tallies.side;
    if (grandparent == nullptr) {
        ++search_shortcuts.leaves_afresh;
        return evaluate_position_among(leaf, side,
                                       board_occupied(context.carried->occupancy) | changed);
    }
    ++search_shortcuts.leaves_resumed;
    if (!grandparent->made) {
        evaluate_pass(grandparent->board, side, grandparent->occupied, &grandparent->pass);
        grandparent->made = true;
    }
    return evaluate_position_changed(leaf, side, grandparent->pass,
                                     context.parent_changed | changed);
}

float leaf_value(LeafScore* leaf, const LeafContext& context) {
    if (!leaf->known) {
        const std::uint64_t changed = board_move_squares(context.position, *leaf->move);
        const Board*        board   = leaf_board(leaf, context);
        leaf->value = context.orientation * leaf_float_score(board, context, changed);
        leaf->known = true;
        assert(score_twentieths(leaf->value) == leaf->twentieths);
    }
    return leaf->value;
}

// Whether the leaf's move leaves the mover's royal piece attacked. The royal piece's own step
// is answered on the node's position, without playing the leaf.
bool leaf_exposes_royal(LeafScore* leaf, const LeafContext& context) {
    const Move&           q         = *leaf->move;
    const RoyalSafety&    safety    = context.carried->safety;
    const BoardOccupancy& occupancy = context.carried->occupancy;
    const auto            trial     = [&] {
        return board_royal_attacked_after(safety, context.position, leaf_board(leaf, context), q,
                                                         context.mover, &occupancy);
    };
    return board_move_exposes_royal(safety, context.position, &occupancy, q.from_x, q.from_y,
                                    q.to_x, q.to_y, context.mover, trial);
}

// The tally in twentieths for the evaluated side of the leaf of move q; most moves need no
// board for it, the others play it on the slot.
int leaf_tally(LeafScore* leaf, const Move* q, const LeafContext& context) {
    int twentieths = 0;
    if (evaluate_tally_total_after_move(context.tallies, context.position, *q, &twentieths))
        return twentieths;
    leaf_hold(leaf, q);
    EvalTally after;
    evaluate_tally_update(*context.tallies.tally, context.position, leaf_board(leaf, context),
                          board_move_squares(context.position, *leaf->move), context.tallies.side,
                          &after);
    return evaluate_tally_total(after);
}

// Compares a held tie with *best, on the slot *free_slot; a tie that becomes the best is
// recorded in line as the node's reply, and *free_slot then holds the old best. The search
// hands over the slot of the leaf it is meeting: ties are compared only when that leaf is
// itself held as a tie or cuts the node off, so its score is never read again.
void compare_held_tie(const Move* move, LeafScore** best, LeafScore** free_slot, PvLine* line,
                      const LeafContext& context) {
    LeafScore* const tie = *free_slot;
    tie->move            = move;
    tie->played          = false;
    tie->known           = false;
    tie->twentieths      = (*best)->twentieths;
    if (leaf_value(tie, context) > leaf_value(*best, context)) {
        std::swap(*best, *free_slot);
        line->moves[1] = pv_move(context.position, *move);
    }
}

// The replies of a node whose replies are leaves, met newest first as in the pool's list: those
// listed already, then, while unlisted holds any of the mover's pieces, those of its last piece
// in board order, listed when they are needed. A cut-off leaves the rest unlisted.
struct LeafReplies {
    MoveList*     list;
    std::uint64_t unlisted;       // the pieces whose moves are not listed yet
    int           next;           // the index of the reply met next
    int           oldest_listed;  // the oldest reply of the piece listed last
};

// Lists the moves of the last unlisted piece in board order; false when none is left.
bool list_last_piece(LeafReplies* replies, const LeafContext& context) {
    if (replies->unlisted == 0)
        return false;
    const int i = 63 - std::countl_zero(replies->unlisted);
    replies->unlisted &= ~(std::uint64_t{1} << i);
    replies->oldest_listed = replies->list->count;
    movegen_piece_list(replies->list, context.position, context.carried->safety,
                       context.carried->occupancy, i >> 3, i & 7);
    replies->next = replies->list->count - 1;  // the piece's newest move
    return true;
}

// The reply met next; null once every reply has been met.
inline const Move* next_leaf_reply(LeafReplies* replies, const LeafContext& context) {
    while (replies->next < replies->oldest_listed)  // every listed reply met
        if (!list_last_piece(replies, context))
            return nullptr;
    return &replies->list->moves[replies->next--];
}

// Gives the leaf a known score: the bound a node starts from.
void leaf_set_value(LeafScore* leaf, float value) {
    leaf->move       = nullptr;
    leaf->value      = value;
    leaf->known      = true;
    leaf->twentieths = score_twentieths(value);
}

// Whether the score of the leaf of move q, whose tally is twentieths, reaches the value cut,
// whose tally is cut_tw: by its tally, or on a tie of tallies by its float score, on the slot.
bool leaf_reaches(LeafScore* leaf, const Move* q, int twentieths, const LeafContext& context,
                  float cut, int cut_tw) {
    return twentieths > cut_tw ||
           (twentieths == cut_tw && leaf_value(leaf_held(leaf, q, twentieths), context) >= cut);
}

// Whether the move q, from one of the trial squares, leaves the mover's royal piece attacked,
// tried on the slot; the moves from other squares never do.
bool leaf_illegal(LeafScore* leaf, const Move* q, const LeafContext& context) {
    if ((context.trial_squares & board_square_bit(q->from_x, q->from_y)) == 0)
        return false;
    leaf_hold(leaf, q);
    return leaf_exposes_royal(leaf, context);
}

// The replies of a node whose replies are leaves. Each leaf is counted as the recursive search
// would; its exact tally then decides every comparison with a bound or the best leaf whose tally
// differs, so the float evaluation is made only for a tie of tallies that still counts and for
// the leaf whose score the node returns. Gives the node's score. The first legal reply stands
// until a reply is better (no tie is held before it).
float leaves_search(PvLine* line, const LeafContext& context, LeafReplies* replies, int minimizing,
                    float alpha, float beta) {
    // A maximising node cuts off at beta and raises alpha; a minimising one cuts off at alpha
    // and lowers beta: negated, the same.
    const int   sign   = minimizing == 1 ? -1 : 1;
    const float cut    = context.orientation * (minimizing == 1 ? alpha : beta);
    const int   cut_tw = score_twentieths(cut);
    LeafScore   scores[2];
    LeafScore*  best = &scores[0];
    LeafScore*  leaf = &scores[1];
    leaf_set_value(best, context.orientation * (minimizing == 1 ? beta : alpha));
    leaf->move = nullptr;
    HeldTies ties(best->twentieths);
    // A tie is compared on the slot of the leaf being met (see compare_held_tie).
    const auto compare = [&](const Move* tie) {
        compare_held_tie(tie, &best, &leaf, line, context);
    };
    bool recorded = false;
    for (const Move* q; (q = next_leaf_reply(replies, context)) != nullptr;) {
        if (leaf_illegal(leaf, q, context))
            continue;
        ++node_count;
        const int twentieths = sign * leaf_tally(leaf, q, context);
        if (leaf_reaches(leaf, q, twentieths, context, cut, cut_tw)) {
            if (line->kept_when_cut_off) {
                ++search_shortcuts.cut_lines_settled;
                ties.settle(compare);
            }
            return minimizing == 1 ? SCORE_MATED : SCORE_MATES;
        }
        const bool better = ties.offer(twentieths, q, compare);
        if (better || !recorded) {
            line->length   = 2;
            line->moves[1] = pv_move(context.position, *q);
            recorded       = true;
        }
        if (better) {  // the next leaf is played over the old best
            leaf_held(leaf, q, twentieths);
            std::swap(best, leaf);
        }
    }
    if (!recorded)  // the first legal reply is always recorded: there is none
        return no_reply_score(line, context.carried->safety, minimizing);
    ties.settle(compare);
    return context.orientation * leaf_value(best, context);
}

}  // namespace

float leaves_node_search(PvLine* line, const LeafContext& context, MoveList* list, int minimizing,
                         float alpha, float beta) {
    const Carried&      carried = *context.carried;
    const std::uint64_t pieces  = carried.occupancy.of_side[context.mover];
    LeafReplies         replies{list, pieces, -1, 0};
    if (list->capacity < MOVES_PER_SIDE_MAX) {
        movegen_pieces_list(list, context.position, carried.safety, carried.occupancy, pieces);
        replies = {list, 0, list->count - 1, 0};
    }
    const float score = leaves_search(line, context, &replies, minimizing, alpha, beta);
    movepool_list_commit(*list);
    if (replies.unlisted != 0)
        movepool_count_unlisted(movegen_pieces_count(
            context.position, carried.safety, carried.occupancy, context.mover, replies.unlisted));
    return score;
}
