// search/search.h - the recursive search, the iterative-deepening driver and its thinking output.
#pragma once

struct Board;

extern int search_count;     // searches since the last new game
extern int node_count;       // nodes entered with a legal move in the current iteration
extern int root_depth;       // depth of the current iteration
extern int stop_requested;   // end the search and play the best move so far
extern int abort_requested;  // end the search without a move

// Chooses the engine's move for side: 0 chosen (the six outputs written), -1 empty
// candidate list, -2 aborted, -3 resign (best score -998.5 or lower), -4 no move.
int search_best_move(const Board* board, int* from_x, int* from_y, int* to_x, int* to_y,
                     int* promotion, int* double_step, int side);
