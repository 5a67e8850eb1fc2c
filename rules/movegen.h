// rules/movegen.h - move generation in both variants, with the legality filter.
#pragma once

#include <cstdint>

#include "rules/board.h"

struct RoyalSafety;  // rules/royal_safety.h

// A list of generated moves in generation order, in memory its taker provides (the search and
// perft take it in the move pool's stack).
struct MoveList {
    Move* moves;
    int   count;
    int   capacity;  // moves beyond it are dropped, as a full pool drops them
};

// While 1, movegen_piece and movegen_legal drop moves leaving the own royal piece attacked,
// and castling is considered; set to 0, movegen_piece lists every move a piece could make,
// without castling, as an attack question asked by playing the piece's moves needs. The
// engine answers attack questions from rays and jump targets and never sets it to 0: only
// the tests' literal attack test does. board_in_check still sets it back to 1 before it
// answers, so a 0 left by such a test never outlives the next check test.
extern int king_safety_filter;

// The moves the legality filter has played on a copy to test them, since start-up. A move that
// a faster test should answer but that falls back to a trial changes no list, only this count.
extern std::int64_t movegen_trials;

// Copies board's position into work, then adds every move of the piece on (x, y).
void movegen_piece(Board* work, const Board* board, int x, int y);
// Adds the moves of every piece of side, in board order, through the legality filter.
void movegen_legal(Board* work, const Board* board, int side);
// Adds the moves of every piece of side, in board order, without the legality filter.
void movegen_all(Board* work, const Board* board, int side);
// Appending to a move list in generation order (the pool's list, read from its head, runs
// from the last of these moves back to the first): movegen_legal_list the moves movegen_legal
// adds; movegen_pieces_list those movegen_all adds for the pieces on the squares of pieces, all
// of one side, with the board's occupancy (board_occupancy) and that side's
// board_royal_safety.
void movegen_legal_list(MoveList* list, const Board* board, int side);
// The same moves, the filter on, with the board's occupancy (board_occupancy) and side's
// board_royal_safety given: the royal piece's own steps are then answered without a trial.
void movegen_legal_list(MoveList* list, const Board* board, const RoyalSafety& safety,
                        const BoardOccupancy& occupancy, int side);
void movegen_pieces_list(MoveList* list, const Board* board, const RoyalSafety& safety,
                         const BoardOccupancy& occupancy, std::uint64_t pieces);
// The moves of the piece on (x, y) that movegen_pieces_list lists, appended in the same order:
// the search generates a node's replies a piece at a time.
void movegen_piece_list(MoveList* list, const Board* board, const RoyalSafety& safety,
                        const BoardOccupancy& occupancy, int x, int y);
// How many moves movegen_pieces_list lists for the pieces of pieces, some of side's, with room for
// all of them, found without writing them: all but castling counted from the squares of
// occupancy (board_occupancy).
[[nodiscard]] int movegen_pieces_count(const Board* board, const RoyalSafety& safety,
                                       const BoardOccupancy& occupancy, Side side,
                                       std::uint64_t pieces);
// How many moves movegen_legal_list lists with room for all of them (and the legality filter
// on), found without writing them: perft's last ply. It takes the board's occupancy
// (board_occupancy) and side's board_royal_safety.
[[nodiscard]] int movegen_legal_count(const Board* board, const RoyalSafety& safety,
                                      const BoardOccupancy& occupancy, int side);
