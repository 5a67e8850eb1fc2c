// protocol/game.h - the game in progress: the position, whose turn it is, the engine's turn,
// game end, force mode and taking moves back.
#pragma once

#include "rules/board.h"

// Results of game_apply_user_move.
inline constexpr int USER_MOVE_MADE            = 0;
inline constexpr int USER_MOVE_UNREADABLE      = 1;
inline constexpr int USER_MOVE_MOVING_IN_CHECK = 2;
inline constexpr int USER_MOVE_NOT_LEGAL       = 3;
inline constexpr int USER_MOVE_IN_CHECK        = 4;
inline constexpr int USER_MOVE_MATES           = 7;
inline constexpr int USER_MOVE_STALEMATES      = 8;

// Results of engine_take_turn.
inline constexpr int TURN_FAILED           = 1;  // no move for an unexpected reason; game over
inline constexpr int TURN_MOVED            = 2;
inline constexpr int TURN_MOVED_MATES      = 3;
inline constexpr int TURN_MOVED_STALEMATES = 4;
inline constexpr int TURN_RESIGNS          = 5;
inline constexpr int TURN_ABORTED          = 6;  // input ended or "quit" while thinking
inline constexpr int TURN_NO_MOVE          = 7;  // the engine's side has no legal move
inline constexpr int TURN_SUPERSEDED       = 8;  // "result" or "new" during the search: no move

inline constexpr int GAME_MODE_NONE   = 0;  // no game running
inline constexpr int GAME_MODE_ENGINE = 1;  // the engine answers each user move
inline constexpr int GAME_MODE_FORCE  = 2;  // moves for both sides; the engine waits

extern Board game_board;    // the position of the game
extern int   side_to_move;  // 1 white, 2 black
extern int   engine_side;   // the side the engine plays
extern int   game_mode;     // 0 no game, 1 the engine plays, 2 force mode

// Starts a new game of variant (1 normal, 2 Knightmate): start position, white to move,
// engine black, clock cleared, search count 0, history empty.
void game_new(int variant);
// Applies the front end's move for the side to move: 0, 1, 2, 3, 4, 7 or 8 as above.
[[nodiscard]] int game_apply_user_move(const char* text);
// The engine plays the side to move: a TURN_ code; on 2, 3 and 4 *move_text_out is the move.
[[nodiscard]] int engine_take_turn(const char** move_text_out);
// The engine's turn with its lines sent: 0 done, -1 abandoned (end), -2 no legal move.
[[nodiscard]] int engine_move_and_report();
// Takes back the newest half-move, in whatever mode the game is (the dispatcher decides when
// a take-back is legal); nothing when none is stored.
void game_undo_move();
// "setboard": the game goes on from position with side to move; taking moves back ends there.
void game_set_position(const Board* position, int side);
// Force mode on ("force").
void game_set_force_mode();
// Back from force mode to the engine playing; other modes stay.
void game_leave_force_mode();
// Stores a copy of b's position as the newest history entry.
void history_push(const Board* b);
// Forgets every history entry.
void history_clear();
// Number of half-moves stored.
[[nodiscard]] int history_size();
