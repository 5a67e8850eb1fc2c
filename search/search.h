// search/search.h - the recursive search, the iterative-deepening driver and its thinking output.
#pragma once

#include <cstdint>

#include "rules/movepool.h"

struct Board;

// Scores in pawn units, always from the side the engine plays.
inline constexpr float SCORE_MATES     = 999.0f;   // the engine mates; a maximising cut-off
inline constexpr float SCORE_MATED     = -999.0f;  // the engine is mated; a minimising cut-off
inline constexpr float SCORE_STALEMATE = 0.0f;
inline constexpr float SCORE_ILLEGAL   = -1200.0f;  // the move leaves its royal piece attacked
inline constexpr float SCORE_ILLEGAL_AT_MOST = -1199.0f;  // a reply scoring this or less is illegal
inline constexpr float SCORE_ROOT_BETA       = 1000.0f;   // upper bound given to every root move
inline constexpr float SCORE_RESIGN          = -998.5f;   // best score at or below this: resign
inline constexpr int   PV_MAX                = 49;        // characters of a principal variation
inline constexpr int   SHUFFLE_MAX           = 31;        // root moves the shuffle may move

// One root move in the driver's list, with the score of its last search.
struct CandidateMove {
    CandidateMove* next;  // toward lower scores once sorted; null at the end
    CandidateMove* prev;  // null at the head
    Move           move;
    float          score;
};

extern int          search_count;       // searches since the last new game
extern int          search_depth_max;   // "sd": no iteration of a game deeper than this; 0 none
extern int          node_count;         // nodes entered with a legal move in the current iteration
extern int          root_depth;         // depth of the current iteration
extern int          root_moves;         // root moves of the current search
extern int          root_moves_done;    // root moves searched so far in the current iteration
extern int          stop_requested;     // end the search and play the best move so far
extern int          abort_requested;    // end the search without a move
extern std::int64_t search_node_total;  // nodes of every iteration since start-up (bench)

// Chooses the engine's move for side: 0 chosen (the six outputs written), -1 empty
// candidate list, -2 aborted, -3 resign (best score -998.5 or lower), -4 no move.
int search_best_move(const Board* board, int* from_x, int* from_y, int* to_x, int* to_y,
                     int* promotion, int* double_step, int side);

// Analysis of board for side: deepens without a clock until a command read while thinking
// stops it or the depth runs out, with a thinking line after each iteration, and plays
// nothing. 0 when it has ended so; -2 when the input ended or "quit" came.
int search_analyse(const Board* board, int side);

// Scores move (of the side to move in board) searched to depth (1: play and evaluate) with
// the window (alpha, beta); minimizing 1 for a move of the engine's side. Appends the move's
// principal variation to pv (PV_MAX + 1 bytes; a blank first if pv is not empty).
float search_node(char* pv, const Board* board, const Move& move, int depth, int minimizing,
                  float alpha, float beta);
// Searches every candidate at depth and replaces *list by the re-sorted list; sends the
// thinking line under "post". 0 when some root move scored above -999, else -1.
int search_iteration(const Board* board, CandidateMove** list, int depth);
// Inserts a heap copy of node by descending score, behind the nodes of equal score.
void candidates_insert_sorted(CandidateMove** head, const CandidateMove* node);
// Frees every node of the list and leaves *head null.
void candidates_free(CandidateMove** head);
// Exchanges the move fields of the first (at most 31) moves of board's list at random.
void shuffle_moves(Board* board);
