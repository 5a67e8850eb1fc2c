// search/search.cpp - the iterative-deepening driver: the depth schedule, the iterations over the
// candidate list, and the entries that choose a move or analyse.
#include "search/search.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "rules/board.h"
#include "rules/movegen.h"
#include "search/candidates.h"
#include "search/poll.h"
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

}  // namespace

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
