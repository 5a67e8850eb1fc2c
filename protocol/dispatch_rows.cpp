// protocol/dispatch_rows.cpp - what the rows of the modes beyond the command table share with
// the table: word tests, the not-legal line, a new game, the reports of refused moves, of a
// game's end and of an unknown variant, and edit mode's steps.
#include "protocol/dispatch_rows.h"

#include <cstdio>
#include <cstring>

#include "frontend/output.h"
#include "protocol/dispatch.h"
#include "protocol/game.h"
#include "rules/move.h"

bool dispatch_is_word(const char* word, const char* command) {
    return std::strcmp(word, command) == 0;
}

int dispatch_not_legal(char* word) {
    report_not_legal_now(word);
    return DISPATCH_GO_ON;
}

void dispatch_start_new_game() {
    game_new(VARIANT_NORMAL);
    edit_mode          = 0;
    negotiation_closed = 1;
    greeting_sent      = 0;
}

// The log entry and the error line for a move game_apply_user_move refused with result.
void dispatch_report_refused_move(int result, const char* argument) {
    log_write_line("Invalid move.");
    switch (result) {
    case USER_MOVE_UNREADABLE:
        gui_send_formatted("Error (ambiguous move): %s", argument);
        break;
    case USER_MOVE_IN_CHECK:
        gui_send_formatted("Illegal move (in check): %s", argument);
        break;
    case USER_MOVE_MOVING_IN_CHECK:
        gui_send_formatted("Illegal move (moving in check): %s", argument);
        break;
    default:
        gui_send_formatted("Illegal move: %s", argument);
        break;
    }
}

// The log entry and the result line of a game whose side to move has no legal move: the side
// that made the last move mates it (whoever moved, in force mode too), or it is stalemate.
void dispatch_report_game_end(int result) {
    if (result == USER_MOVE_STALEMATES) {
        log_write_line("Stalemate.");
        gui_send_line("1/2-1/2 {Stalemate}");
    } else if (side_to_move == SIDE_WHITE) {
        log_write_line("Black mates.");
        gui_send_line("0-1 {Black mates}");
    } else {
        log_write_line("White mates.");
        gui_send_line("1-0 {White mates}");
    }
}

// A three-character word "kE1": piece letter, file, rank; -1 when it is not one.
int dispatch_piece_placement(const char* word) {
    if (std::strlen(word) != 3 || word[1] < 'a' || word[1] > 'h' || word[2] < '1' ||
        word[2] > '8') {
        return -1;
    }
    const int kind = move_letter_kind(word[0]);
    if (kind < 0) {
        return -1;
    }
    edit_put_piece(word[1] - 'a', '8' - word[2], static_cast<PieceKind>(kind), edit_side);
    return 0;
}

// The line for a variant the engine does not play, straight to standard output (not logged).
void dispatch_report_unknown_variant(const char* argument) {
    std::printf("Error (unknown variant): Variant '%s' is not supported/known\n", argument);
    std::fflush(stdout);
}

int dispatch_game_runs() {
    return game_mode == GAME_MODE_ENGINE || game_mode == GAME_MODE_FORCE ? 0 : -1;
}

// "c" toggles the side of placed pieces, "#" clears the board, "." leaves edit mode with
// the position as it stands.
void dispatch_edit_step(const char* word) {
    if (dispatch_is_word(word, "c")) {
        edit_side = edit_side == SIDE_WHITE ? SIDE_BLACK : SIDE_WHITE;
    } else if (dispatch_is_word(word, "#")) {
        edit_clear_board();
    } else {
        edit_mode = 0;
    }
}
