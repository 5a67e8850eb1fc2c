// search/search.cpp - the recursive search, the iterative-deepening driver and the candidate list.
//
// A plain minimax over single-precision scores seen from the engine's side, with cut-offs in
// which every node hands its replies only its own running bound and resets the other to
// +-999. Positions are copied into every node (no undo); replies live in the move pool's list
// stack. What a position's facts (tally, occupied squares, royal pieces) become after a move is
// worked out from the move and handed to the node, and the leaves are tallied exactly before
// any float score is computed.
#include "search/search.h"

#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "frontend/input.h"
#include "frontend/str.h"
#include "platform/platform.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "rules/board.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/royal_safety.h"
#include "search/evaluate.h"
#include "search/held_ties.h"
#include "search/thinking.h"

int          search_count      = 0;
int          search_depth_max  = 0;
int          node_count        = 0;
int          root_depth        = 0;
int          root_moves        = 0;
int          root_moves_done   = 0;
int          stop_requested    = 0;
int          abort_requested   = 0;
std::int64_t search_node_total = 0;

namespace {

constexpr int   FIRST_DEPTH         = 2;
constexpr int   ALWAYS_DEPTH        = 5;   // every search goes this deep
constexpr int   SECOND_SEARCH_DEPTH = 6;   // the second search of a game without a clock
constexpr int   MAX_DEPTH           = 12;  // from the third search of a game, and in analysis
constexpr float ITERATION_NO_BEST   = -1000.0f;
// No piece has more moves than a queen in the middle of an empty board, and no side more
// pieces than there are squares.
constexpr int MOVES_PER_SIDE_MAX = 27 * 64;

// One move of a principal variation. The text is written only when a root move hands out its
// line: cutting the whole line at 49 characters gives the same text as cutting it at every
// node, because each node puts its own move in front of its reply's (already cut) line.
struct PvMove {
    Move      move;
    PieceKind kind;  // the moving piece, which decides the castling text
    char      mark;  // '#' after a mating move, '=' after a stalemating one, else 0
};

// Every move text takes at least three characters and a blank, so this many moves always
// fill the 49 characters; later moves could never be seen.
constexpr int PV_MOVES_MAX = PV_MAX / 4 + 2;

struct PvLine {
    int length;
    // Whether the node's parent keeps this line even when the node is cut off: a root move's
    // line, or the parent's first legal reply so far. A cut-off node's line is otherwise never
    // read, and its last reply need not be settled.
    bool   kept_when_cut_off;
    PvMove moves[PV_MOVES_MAX];
};

// The node's own move followed by its reply's line.
void pv_record(PvLine* line, const PvLine& reply) {
    const int copied = reply.length < PV_MOVES_MAX - 1 ? reply.length : PV_MOVES_MAX - 1;
    std::memcpy(&line->moves[1], &reply.moves[0],
                static_cast<std::size_t>(copied) * sizeof(PvMove));
    line->length = 1 + copied;
}

// Appends the line's text to pv: moves separated by blanks, cut at PV_MAX characters.
void pv_append_text(char* pv, const PvLine& line) {
    for (int i = 0; i < line.length; ++i) {
        const PvMove& m = line.moves[i];
        if (pv[0] != '\0')
            str_append_bounded(pv, " ", PV_MAX);
        const Move& move = m.move;
        str_append_bounded(
            pv, move_text(m.kind, move.from_x, move.from_y, move.to_x, move.to_y, move.promotion),
            PV_MAX);
        if (m.mark != '\0') {
            const char mark[2] = {m.mark, '\0'};
            str_append_bounded(pv, mark, PV_MAX);
        }
    }
}

// 1 while an analysis runs: it deepens until a command stops it, whatever the clock says.
int analysing = 0;

// Reads a command that has arrived and asks the clock: true when the node must end now.
bool poll_ends_node() {
    // Once a command has stopped an analysis, its nodes end at once, and the commands after
    // that one are read by what follows the analysis.
    if (analysing == 1 && stop_requested == 1)
        return true;
    char*     line   = nullptr;
    const int polled = input_poll_line(&line, 0);
    if (polled == 0) {  // standard input has ended
        abort_requested = 1;
        return true;
    }
    if (polled == 1) {
        const int d = dispatch_command(line, 1);
        if (d == DISPATCH_END) {
            abort_requested = 1;
            return true;
        }
        if (d == DISPATCH_MOVE_NOW || d == DISPATCH_NEW_GAME || d == DISPATCH_ANALYSIS_STOP) {
            stop_requested = 1;
            return true;
        }
        if (d < 0)
            return false;  // any other refusal: search on without asking the clock
    }
    if (analysing == 1)
        return false;  // an analysis knows no clock
    clock_account_elapsed();
    if (clock_may_continue() == 0) {
        stop_requested = 1;
        return true;
    }
    return false;
}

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
std::uint64_t trial_squares(const Carried& facts, const Board* position) {
    return facts.one_royal_each ? board_trial_squares(facts.safety, position) : ~std::uint64_t{0};
}

// Whether the move leaves the mover's royal piece attacked. A node's own move needs no
// attack test when its parent's safety facts vouch for it.
bool carried_leaves_royal_attacked(const Carried& carried, const Board* board,
                                   const Board* position, const Move& move, Side mover) {
    if (!carried.has_safety)
        return board_in_check(position, mover) == 0;
    const RoyalSafety& safety = carried.safety;
    if (board_move_surely_safe(safety, board, move.from_x, move.from_y, move.to_x))
        return false;
    if (board_royal_steps_first(safety, board, carried.occupancy, move.from_x, move.from_y,
                                move.to_x, move.to_y, mover))
        return board_royal_step_attacked(board, carried.occupancy, move.from_x, move.from_y,
                                         move.to_x, move.to_y, mover);
    return board_royal_attacked_after(safety, board, position, move, mover, &carried.occupancy);
}

// What position, reached from board by move of mover (which changed the squares of changed),
// hands on to its replies' nodes, worked out from what board was handed; the grandparent pass
// is left to the caller.
Carried carry_facts(const Carried& carried, const Board* board, const Board* position,
                    const Move& move, std::uint64_t changed, Side mover, Side eval_side) {
    Carried next;
    next.occupancy  = board_occupancy_after(carried.occupancy, position, changed);
    next.safety     = carried.has_safety ? board_royal_safety_after(carried.safety, board, position,
                                                                    next.occupancy, move, mover)
                                         : board_royal_safety(position, board_other_side(mover));
    next.has_safety = true;
    evaluate_tally_after_move(evaluate_move_tallies(carried.tally, eval_side, mover), board,
                              position, move, changed, &next.tally);
    next.grandparent_pass = nullptr;
    next.one_royal_each   = carried.one_royal_each;
    return next;
}

// A node without a legal reply: mate when the side to move is in check, else stalemate.
float no_reply_score(PvLine* line, const RoyalSafety& safety, int minimizing) {
    if (!safety.attacked) {
        line->moves[0].mark = '=';
        return SCORE_STALEMATE;
    }
    line->moves[0].mark = '#';
    return minimizing == 1 ? SCORE_MATES : SCORE_MATED;
}

// What the leaves of one node share, the node whose replies are leaves: its position and the
// facts it hands on (the occupancy, the safety of the leaves' mover), the leaves' mover, the
// tallies of the mover's moves for the evaluated side, the orientation of the leaves' scores,
// the squares whose pieces' moves are tried for legality and, when the node has a parent, the
// grandparent's pass and the squares the node's own move changed.
struct LeafContext {
    const Board*     position;
    const Carried*   facts;
    Side             mover;
    EvalMoveTallies  tallies;
    float            orientation;  // -1 in a minimising node
    std::uint64_t    trial_squares;
    GrandparentPass* grandparent_pass;
    std::uint64_t    parent_changed;
};

// A leaf's score as its node compares it: negated in a minimising node, so that the node
// always keeps the highest. The twentieths are known at once; the leaf is played on a board,
// and its float score computed, only when a test or a comparison needs them.
struct LeafScore {
    const Move* move;  // in the node's list of replies
    int         twentieths;
    bool        known;
    float       value;   // once known
    bool        played;  // board holds the leaf
    Board       board;
};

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
    if (grandparent == nullptr)
        return evaluate_position_among(leaf, side,
                                       board_occupied(context.facts->occupancy) | changed);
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
    const RoyalSafety&    safety    = context.facts->safety;
    const BoardOccupancy& occupancy = context.facts->occupancy;
    if (board_royal_steps_first(safety, context.position, occupancy, q.from_x, q.from_y, q.to_x,
                                q.to_y, context.mover))
        return board_royal_step_attacked(context.position, occupancy, q.from_x, q.from_y, q.to_x,
                                         q.to_y, context.mover);
    return board_royal_attacked_after(safety, context.position, leaf_board(leaf, context), q,
                                      context.mover, &occupancy);
}

// The leaf's tally in twentieths for the evaluated side; most moves need no board for it.
int leaf_tally(LeafScore* leaf, const LeafContext& context) {
    int twentieths = 0;
    if (evaluate_tally_total_after_move(context.tallies, context.position, *leaf->move,
                                        &twentieths))
        return twentieths;
    EvalTally after;
    evaluate_tally_update(*context.tallies.tally, context.position, leaf_board(leaf, context),
                          board_move_squares(context.position, *leaf->move), context.tallies.side,
                          &after);
    return evaluate_tally_total(after);
}

PvMove pv_move(const Board* board, const Move& move) {
    return PvMove{move, board->squares[move.from_x][move.from_y].kind, '\0'};
}

// Compares a held tie with *best, on *spare; a tie that becomes the best is recorded in line as
// the node's reply.
void tie_compare(const Move* move, LeafScore** best, LeafScore** spare, PvLine* line,
                 const LeafContext& context) {
    LeafScore* const tie = *spare;
    tie->move            = move;
    tie->played          = false;
    tie->known           = false;
    tie->twentieths      = (*best)->twentieths;
    if (leaf_value(tie, context) > leaf_value(*best, context)) {
        std::swap(*best, *spare);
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
    movegen_piece_list(replies->list, context.position, context.facts->safety,
                       context.facts->occupancy, i >> 3, i & 7);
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

// A leaf whose score is known: the bound a node starts from.
void leaf_known(LeafScore* leaf, float value) {
    leaf->value      = value;
    leaf->known      = true;
    leaf->twentieths = score_twentieths(value);
}

// Whether the leaf's score reaches the value cut, whose tally is cut_tw: by its tally, or on a
// tie of tallies by its float score.
bool leaf_reaches(LeafScore* leaf, const LeafContext& context, float cut, int cut_tw) {
    return leaf->twentieths > cut_tw ||
           (leaf->twentieths == cut_tw && leaf_value(leaf, context) >= cut);
}

// Whether the leaf's move, from one of the trial squares, leaves the mover's royal piece
// attacked; the moves from other squares never do.
bool leaf_illegal(LeafScore* leaf, const LeafContext& context) {
    const Move& q = *leaf->move;
    return (context.trial_squares & board_square_bit(q.from_x, q.from_y)) != 0 &&
           leaf_exposes_royal(leaf, context);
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
    leaf_known(best, context.orientation * (minimizing == 1 ? beta : alpha));
    HeldTies   ties(best->twentieths);
    const auto compare  = [&](const Move* tie) { tie_compare(tie, &best, &leaf, line, context); };
    bool       recorded = false;
    for (const Move* q; (q = next_leaf_reply(replies, context)) != nullptr;) {
        leaf->move   = q;
        leaf->played = false;
        if (leaf_illegal(leaf, context))
            continue;
        ++node_count;
        leaf->known      = false;
        leaf->twentieths = sign * leaf_tally(leaf, context);
        if (leaf_reaches(leaf, context, cut, cut_tw)) {
            if (line->kept_when_cut_off)
                ties.settle(compare);
            return minimizing == 1 ? SCORE_MATED : SCORE_MATES;
        }
        const bool better = ties.offer(leaf->twentieths, q, compare);
        if (better || !recorded) {
            line->length   = 2;
            line->moves[1] = pv_move(context.position, *q);
            recorded       = true;
        }
        if (better)
            std::swap(best, leaf);  // the next leaf is played over the old best
    }
    if (!recorded)  // the first legal reply is always recorded: there is none
        return no_reply_score(line, context.facts->safety, minimizing);
    ties.settle(compare);
    return context.orientation * leaf_value(best, context);
}

// The search of a node whose replies are leaves, into replies (the pool's newest list,
// committed here). Its leaves take nothing from the pool, so they are generated as they are
// met; those a cut-off left ungenerated still count for the pool's peak. With too little room
// left the list would drop the last moves generated, and those are met first: then they are
// all generated first.
float leaves_node_search(PvLine* line, const LeafContext& context, MoveList* list, int minimizing,
                         float alpha, float beta) {
    const Carried&      facts  = *context.facts;
    const std::uint64_t pieces = facts.occupancy.of_side[context.mover];
    LeafReplies         replies{list, pieces, -1, 0};
    if (list->capacity < MOVES_PER_SIDE_MAX) {
        movegen_pieces_list(list, context.position, facts.safety, facts.occupancy, pieces);
        replies = {list, 0, list->count - 1, 0};
    }
    const float score = leaves_search(line, context, &replies, minimizing, alpha, beta);
    movepool_list_commit(*list);
    if (replies.unlisted != 0)
        movepool_count_unlisted(movegen_pieces_count(
            context.position, facts.safety, facts.occupancy, context.mover, replies.unlisted));
    return score;
}

// Leaves are scored for the engine's side, the mover of a minimising node's move; the same
// side in every node of one search.
Side evaluated_side(Side mover, int minimizing) {
    return minimizing == 1 ? mover : board_other_side(mover);
}

Side moving_side(const Board* board, const Move& move) {
    return board->squares[move.from_x][move.from_y].side == SIDE_BLACK ? SIDE_BLACK : SIDE_WHITE;
}

float node_search(PvLine* line, const Board* board, const Carried& carried, const Move& move,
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
                ? node_search(&reply_line, position, carried, q, depth, 0, SCORE_MATED, beta)
                : node_search(&reply_line, position, carried, q, depth, 1, alpha, SCORE_MATES);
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

// What the leaves below a node share: position and next are the node's, leaf_mover moves in the
// leaves, and grandparent_pass and changed come from the node's own move.
LeafContext leaf_context(const Board* position, const Carried& next, Side leaf_mover,
                         Side eval_side, int minimizing, GrandparentPass* grandparent_pass,
                         std::uint64_t changed) {
    return {position,
            &next,
            leaf_mover,
            evaluate_move_tallies(next.tally, eval_side, leaf_mover),
            minimizing == 1 ? -1.0f : 1.0f,
            trial_squares(next, position),
            grandparent_pass,
            changed};
}

// The recursive search behind search_node; the principal variation is kept as moves. carried
// holds what board hands on. depth counts the node's own move: 1 for a leaf, 2 for a node
// whose replies are leaves.
float node_search(PvLine* line, const Board* board, const Carried& carried, const Move& move,
                  int depth, int minimizing, float alpha, float beta) {
    // The node's position, unless its move is illegal.
    const Side mover = moving_side(board, move);
    Board      position;
    board_copy_position(&position, board);
    board_make_listed_move(&position, move);
    if (carried_leaves_royal_attacked(carried, board, &position, move, mover))
        return SCORE_ILLEGAL;
    ++node_count;
    line->length         = 1;
    line->moves[0]       = pv_move(board, move);
    const Side eval_side = evaluated_side(mover, minimizing);
    if (depth <= 1)  // a leaf, scored as it stands
        return evaluate_position(&position, eval_side);

    // What the node hands on to its replies, which the pool's newest list holds.
    const std::uint64_t changed = board_move_squares(board, move);
    Carried    next = carry_facts(carried, board, &position, move, changed, mover, eval_side);
    const Side replies_mover = board_other_side(mover);
    MoveList   replies       = movepool_list_begin();
    float      score         = 0.0f;
    if (depth == 2) {  // the replies are leaves, listed as they are met
        const LeafContext leaves = leaf_context(&position, next, replies_mover, eval_side,
                                                minimizing, carried.grandparent_pass, changed);
        score = leaves_node_search(line, leaves, &replies, minimizing, alpha, beta);
    } else {                          // the replies are nodes, listed at once
        GrandparentPass grandparent;  // its pass made only when a leaf below needs it
        grandparent.board    = &position;
        grandparent.occupied = board_occupied(next.occupancy);
        grandparent.made     = false;
        if (depth == 3)  // the grandchildren are leaves
            next.grandparent_pass = &grandparent;
        movegen_pieces_list(&replies, &position, next.safety, next.occupancy,
                            next.occupancy.of_side[replies_mover]);
        movepool_list_commit(replies);
        score = replies_search(line, &position, next, replies, depth - 1, minimizing, alpha, beta);
    }
    movepool_list_end(replies);
    return score;
}

bool list_holds_move(const CandidateMove* head, const Move& move) {
    for (const CandidateMove* c = head; c != nullptr; c = c->next)
        if (c->move == move)
            return true;
    return false;
}

// The root moves as candidates, in the reverse order of the generated list, scores 0.
CandidateMove* candidates_from_moves(const Board* roots) {
    CandidateMove* head = nullptr;
    for (const MoveSlot* slot = roots->link; slot != nullptr; slot = slot->next) {
        CandidateMove* node = new (std::nothrow) CandidateMove{};
        if (node == nullptr)
            continue;  // out of memory: the move is left out
        node->move = slot->move;
        node->next = head;
        if (head != nullptr)
            head->prev = node;
        head = node;
    }
    return head;
}

int candidates_count(const CandidateMove* head) {
    int count = 0;
    for (const CandidateMove* c = head; c != nullptr; c = c->next)
        ++count;
    return count;
}

// Whether the depth schedule allows the iteration at depth (already past the first one).
bool schedule_allows(int depth) {
    if (analysing == 1)
        return depth <= MAX_DEPTH;
    if (search_depth_max > 0 && depth > search_depth_max)
        return false;
    if (depth <= ALWAYS_DEPTH)
        return true;
    // A fixed time per move is spent deepening as far as the third search of a game would.
    if (clock_move_seconds > 0)
        return depth <= MAX_DEPTH;
    if (depth <= MAX_DEPTH && search_count > 2)
        return true;
    if (clock_is_set() != 0)
        return false;
    return depth == SECOND_SEARCH_DEPTH && search_count > 1;
}

// Inserts the candidates of list that sorted lacks, the moves an interrupted iteration did not
// search to the end, with the scores of the previous iteration: true when one scored above
// SCORE_MATED.
bool keep_unsearched(CandidateMove** sorted, const CandidateMove* list) {
    bool any_above = false;
    for (const CandidateMove* o = list; o != nullptr; o = o->next) {
        if (list_holds_move(*sorted, o->move))
            continue;
        candidates_insert_sorted(sorted, o);
        if (o->score > SCORE_MATED)
            any_above = true;
    }
    return any_above;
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
    const float s = node_search(&line, board, carried, root_move, depth, minimizing, alpha, beta);
    pv_append_text(pv, line);
    return s;
}

void candidates_insert_sorted(CandidateMove** head, const CandidateMove* node) {
    CandidateMove* copy = new (std::nothrow) CandidateMove(*node);
    if (copy == nullptr)
        return;  // out of memory: the move is left out
    CandidateMove* before = nullptr;
    CandidateMove* at     = *head;
    while (at != nullptr && copy->score <= at->score) {
        before = at;
        at     = at->next;
    }
    copy->prev = before;
    copy->next = at;
    if (at != nullptr)
        at->prev = copy;
    if (before != nullptr)
        before->next = copy;
    else
        *head = copy;
}

void candidates_free(CandidateMove** head) {
    while (*head != nullptr) {
        CandidateMove* const next = (*head)->next;
        delete *head;
        *head = next;
    }
}

void shuffle_moves(Board* board) {
    MoveSlot* slots[SHUFFLE_MAX];
    int       n = 0;
    for (MoveSlot* s = board->link; s != nullptr && n < SHUFFLE_MAX; s = s->next)
        slots[n++] = s;
    for (int i = 0; i < n; ++i) {
        const int   r       = platform_rand();
        const float product = static_cast<float>(r) * static_cast<float>(n);
        const int   j       = static_cast<int>(static_cast<double>(product) * (1.0 / 32768.0));
        if (j != i)
            std::swap(slots[i]->move, slots[j]->move);
    }
}

int search_iteration(const Board* board, CandidateMove** list, int depth) {
    CandidateMove* sorted                = nullptr;
    char           best_line[PV_MAX + 1] = "";
    float          best                  = ITERATION_NO_BEST;
    float          alpha                 = SCORE_MATED;
    bool           any_above             = false;
    bool           any_done              = false;
    node_count                           = 0;
    if (*list == nullptr)
        return -1;

    bool interrupted = false;
    root_moves_done  = 0;
    for (const CandidateMove* m = *list; m != nullptr; m = m->next) {
        char line[PV_MAX + 1] = "";
        root_depth            = depth;
        const float s         = search_node(line, board, m->move, depth, 1, alpha, SCORE_ROOT_BETA);
        alpha                 = s > alpha ? s : alpha;
        if (abort_requested == 1 || stop_requested == 1) {
            interrupted = true;  // this move's result is dropped
            break;
        }
        if (s > SCORE_MATED)
            any_above = true;
        if (s > best) {
            std::memcpy(best_line, line, sizeof best_line);
            best = s;
        }
        CandidateMove scored = *m;
        scored.score         = s;
        candidates_insert_sorted(&sorted, &scored);
        any_done = true;
        ++root_moves_done;
    }
    if (interrupted)
        any_above |= keep_unsearched(&sorted, *list);
    candidates_free(list);
    *list = sorted;
    search_node_total += node_count;
    if (sorted == nullptr)
        return -1;
    // An analysis sends every finished iteration; one that a command interrupted was about a
    // position that is no longer the game's.
    const bool shown = analysing == 1 ? !interrupted : post_thinking == 1;
    if (any_done && shown)
        thinking_send_line(depth, sorted->score, stopwatch_centiseconds(), node_count, best_line);
    return any_above ? 0 : -1;
}

namespace {

// Deepens the search of the candidates one iteration at a time, as the schedule allows, until
// an iteration finds no root move above SCORE_MATED or a request ends it. False when the end of
// input or "quit" ended it: that wins over a move-now request or a lost iteration read in the
// same search, for the engine is about to end and must not lose the request.
bool deepen(const Board* board, CandidateMove** list) {
    for (int depth = FIRST_DEPTH;; ++depth) {
        if (depth > FIRST_DEPTH && !schedule_allows(depth))
            return true;
        const int r = search_iteration(board, list, depth);
        if (abort_requested == 1) {
            abort_requested = 0;
            stop_requested  = 0;
            return false;
        }
        if (r != 0 || stop_requested == 1) {
            std::fflush(stdout);
            return true;
        }
    }
}

}  // namespace

int search_best_move(const Board* board, int* from_x, int* from_y, int* to_x, int* to_y,
                     int* promotion, int* double_step, int side) {
    // A request left over from an earlier search must not end this one.
    stop_requested  = 0;
    abort_requested = 0;
    movepool_reset();
    Board roots{};
    ++search_count;
    node_count = 0;

    movegen_all(&roots, board, side);
    shuffle_moves(&roots);
    movepool_reset_peak();
    stopwatch_start();
    if (roots.link == nullptr)
        return -4;

    CandidateMove* list = candidates_from_moves(&roots);
    root_moves          = candidates_count(list);
    const int result    = !deepen(board, &list)         ? -2
                          : list == nullptr             ? -1
                          : list->score <= SCORE_RESIGN ? -3
                                                        : 0;
    if (result == 0) {
        const Move& m  = list->move;
        *from_x        = m.from_x;
        *from_y        = m.from_y;
        *to_x          = m.to_x;
        *to_y          = m.to_y;
        *promotion     = m.promotion;
        *double_step   = m.double_step;
        stop_requested = 0;
        thinking_send_pool_peak(movepool_peak());
    }
    candidates_free(&list);
    movepool_free_list(&roots);
    return result;
}

int search_analyse(const Board* board, int side) {
    // An analysis is not one of the game's searches: the game's depth schedule goes on as if
    // it had not run.
    const int count = search_count;
    analysing       = 1;
    int       fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0, double_step = 0;
    const int result = search_best_move(board, &fx, &fy, &tx, &ty, &promotion, &double_step, side);
    analysing        = 0;
    search_count     = count;
    return result == -2 ? -2 : 0;
}
