// protocol/game.cpp - the game in progress: the position, whose turn it is, the engine's turn,
// game end, force mode and taking moves back.
#include "protocol/game.h"

#include <new>
#include <vector>

#include "frontend/output.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "rules/move.h"
#include "search/search.h"

Board game_board{};
int   side_to_move = 0;
int   engine_side  = 0;
int   game_mode    = GAME_MODE_NONE;

namespace {

// Positions right after each half-move since the last new game, oldest first; the start
// position is not stored.
std::vector<Board> history;
// The position before the oldest entry: the variant's start, or the one "setboard" gave.
Board history_base{};

void flip_side() {
    side_to_move = side_to_move == SIDE_WHITE ? SIDE_BLACK : SIDE_WHITE;
}

}  // namespace

void history_push(const Board* b) {
    Board entry{};
    board_copy_position(&entry, b);
    // An entry that cannot be stored is dropped: undo then reaches back less far.
    try {
        history.push_back(entry);
    } catch (const std::bad_alloc&) {
        log_write_line("Position history full: move not stored.");
    }
}

void history_clear() {
    history.clear();
    history.shrink_to_fit();
}

int history_size() {
    return static_cast<int>(history.size());
}

void game_new(int variant) {
    game_variant = variant;
    board_setup_start(&game_board, variant);
    board_copy_position(&history_base, &game_board);
    game_mode = GAME_MODE_ENGINE;
    clock_clear();
    side_to_move = SIDE_WHITE;
    engine_side  = SIDE_BLACK;
    search_count = 0;
    history_clear();
}

int game_apply_user_move(const char* text) {
    int fx        = 0;
    int fy        = 0;
    int tx        = 0;
    int ty        = 0;
    int promotion = 0;
    if (move_parse(text, side_to_move, &fx, &fy, &tx, &ty, &promotion) != 0) {
        return USER_MOVE_UNREADABLE;
    }
    const int was_in_check = board_in_check(&game_board, side_to_move) == 0 ? 1 : 0;
    const int check        = move_check_user(&game_board, side_to_move, fx, fy, tx, ty, promotion);
    if (check == MOVE_LEAVES_CHECK) {
        return was_in_check == 1 ? USER_MOVE_IN_CHECK : USER_MOVE_MOVING_IN_CHECK;
    }
    if (check != MOVE_LEGAL && check != MOVE_LEGAL_DOUBLE_STEP) {
        return check;
    }
    board_make_move(&game_board, fx, fy, tx, ty, promotion,
                    check == MOVE_LEGAL_DOUBLE_STEP ? 1 : 0);
    flip_side();
    history_push(&game_board);
    if (board_has_legal_move(&game_board, side_to_move) == 0) {
        return USER_MOVE_MADE;
    }
    game_mode = GAME_MODE_NONE;
    return board_in_check(&game_board, side_to_move) == 0 ? USER_MOVE_MATES : USER_MOVE_STALEMATES;
}

int engine_take_turn(const char** move_text_out) {
    engine_side = side_to_move;
    log_write_formatted("AI: Prompting move as %s.", engine_side == SIDE_BLACK ? "black" : "white");
    clock_start_engine_move();
    int       fx          = 0;
    int       fy          = 0;
    int       tx          = 0;
    int       ty          = 0;
    int       promotion   = 0;
    int       double_step = 0;
    const int found =
        search_best_move(&game_board, &fx, &fy, &tx, &ty, &promotion, &double_step, engine_side);
    if (found == -4) {
        return TURN_NO_MOVE;
    }
    if (found == -2) {
        return TURN_ABORTED;
    }
    // "result" or "new" handled during the search: the game the move was found for is over.
    if (game_mode == GAME_MODE_NONE || game_change_pending == 1) {
        return TURN_SUPERSEDED;
    }
    if (found != 0) {
        log_write_line("MOVE: (AI calculated) <resign>.");
        game_mode = GAME_MODE_NONE;
        return found == -3 ? TURN_RESIGNS : TURN_FAILED;
    }
    board_make_move(&game_board, fx, fy, tx, ty, promotion, double_step);
    history_push(&game_board);
    // The engine writes its moves in coordinate form, castling as the royal piece's squares.
    const char* text = move_text(KIND_EMPTY, fx, fy, tx, ty, promotion);
    *move_text_out   = text;
    flip_side();
    log_write_formatted("MOVE: (AI calculated) %s.", text);
    if (board_has_legal_move(&game_board, side_to_move) == 0) {
        return TURN_MOVED;
    }
    game_mode = GAME_MODE_NONE;
    return board_in_check(&game_board, side_to_move) == 0 ? TURN_MOVED_MATES
                                                          : TURN_MOVED_STALEMATES;
}

int engine_move_and_report() {
    const char* text   = nullptr;
    const int   result = engine_take_turn(&text);
    switch (result) {
    case TURN_NO_MOVE:
        return -2;
    case TURN_ABORTED:
        return -1;
    case TURN_FAILED:
        gui_send_line("Error (internal error): Unable to continue");
        gui_send_line("tellusererror Internal error. Unable to continue (Please report this!)");
        gui_send_line("resign");
        return 0;
    case TURN_RESIGNS:
        gui_send_line("resign");
        return 0;
    case TURN_MOVED:
    case TURN_MOVED_MATES:
    case TURN_MOVED_STALEMATES:
        gui_send_formatted("move %s", text);
        if (result == TURN_MOVED_MATES) {
            gui_send_line(engine_side == SIDE_WHITE ? "1-0 {White mates}" : "0-1 {Black mates}");
        } else if (result == TURN_MOVED_STALEMATES) {
            gui_send_line("1/2-1/2 {Stalemate}");
        }
        return 0;
    default:
        // Superseded by "result" or "new": nothing is sent and the engine waits.
        return 0;
    }
}

void game_undo_move() {
    if (history.empty()) {
        return;
    }
    history.pop_back();
    if (history.empty()) {
        board_copy_position(&game_board, &history_base);
    } else {
        board_copy_position(&game_board, &history.back());
    }
    flip_side();
}

void game_set_position(const Board* position, int side) {
    board_copy_position(&game_board, position);
    board_copy_position(&history_base, position);
    side_to_move = side;
    history_clear();
}

void game_set_force_mode() {
    game_mode = GAME_MODE_FORCE;
}

void game_leave_force_mode() {
    if (game_mode == GAME_MODE_FORCE) {
        game_mode = GAME_MODE_ENGINE;
    }
}
