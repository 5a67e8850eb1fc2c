// search/evaluate.h - the static evaluation: a single-precision score in pawn units for one side.
#pragma once

struct Board;

// Score of the board for side (1 white, 2 black); higher is better for side. Looks only at
// the pieces: material, rook/knight/king placement, doubled pawns, pawn neighbours and the
// bishop and rook pairs.
[[nodiscard]] float evaluate_position(const Board* board, int side);
// Number of squares holding a piece of that side and kind.
[[nodiscard]] int count_pieces(const Board* board, int side, int kind);
