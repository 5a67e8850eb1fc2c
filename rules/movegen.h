// rules/movegen.h - move generation in both variants, with the legality filter.
#pragma once

struct Board;

// While 1 (and skip_king_safety is 0) moves leaving the own royal piece attacked are
// dropped; castling is considered only while it is 1. Attack tests set it to 0.
extern int king_safety_filter;
// 1 while movegen_all runs: no move is dropped for leaving the royal piece attacked.
extern int skip_king_safety;

// Copies board's position into work, then adds every move of the piece on (x, y).
void movegen_piece(Board* work, const Board* board, int x, int y);
// Adds the moves of every piece of side, in board order, through the legality filter.
void movegen_legal(Board* work, const Board* board, int side);
// Adds the moves of every piece of side, in board order, without the legality filter.
void movegen_all(Board* work, const Board* board, int side);
// The gate for one move: coordinates, legality filter, a pool slot, front of work's list.
void movegen_add(Board* work, const Board* board, int fx, int fy, int tx, int ty, int promotion,
                 int double_step);
// The four diagonal or orthogonal directions from (x, y), one step or sliding.
void movegen_rays(Board* work, const Board* board, int x, int y, int diagonal, int single);
