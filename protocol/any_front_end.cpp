// protocol/any_front_end.cpp - the mode for any front end (option -a, or the program name
// quorvanel-any): the rows it tries before the command table. It refuses no front end: "xboard"
// (or any first line) starts a normal game, a front end that never sends "protover" is played
// as one that did, and the features need no confirmation. Its own rows: analysis, setboard, sd
// and st, white and black, taking back in any game mode, a handshake sent again, bare moves,
// words it takes quietly, changes while the engine thinks, and "go" in a finished position.
#include "protocol/any_front_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/str.h"
#include "protocol/analysis.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "protocol/dispatch_rows.h"
#include "protocol/game.h"
#include "protocol/negotiation.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "search/search.h"

namespace {

// Words a front end sends that change nothing here: replies to the features (every one is
// played on), play styles, pondering (never done), the memory and cores it offers (the pool
// is fixed), the opponent's clock, draw offers, hints, and "exit" outside an analysis.
constexpr const char* QUIET_WORDS[] = {
    "accepted", "rejected", "random", "easy", "hard",  "computer", "ponder", "memory", "depth",
    "otim",     "draw",     "hint",   "bk",   "cores", "egtpath",  "option", "exit"};

bool is_quiet_word(const char* word) {
    return std::any_of(std::begin(QUIET_WORDS), std::end(QUIET_WORDS),
                       [word](const char* quiet) { return dispatch_is_word(word, quiet); });
}

// "white" and "black" (protocol version 1): that side is to move, the engine plays the other.
int colour_command(char* word, int searching) {
    if (searching == 1 || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    side_to_move = dispatch_is_word(word, "white") ? SIDE_WHITE : SIDE_BLACK;
    engine_side  = board_other_side(static_cast<Side>(side_to_move));
    return DISPATCH_GO_ON;
}

// The handshake: the first "xboard" also starts a normal game, as a front end that speaks
// version 1 of the protocol sends no "new" before its first "go"; a handshake sent again (Scid
// sends its own twice) is answered again; the first "protover" is the table's.
int handshake_command(char* word) {
    if (dispatch_is_word(word, "xboard")) {
        if (protocol_state == 0) {
            (void)negotiation_xboard(word);
            dispatch_start_new_game();
        }
        return DISPATCH_GO_ON;
    }
    if (protocol_state == 2) {
        negotiation_send_features();
        return DISPATCH_GO_ON;
    }
    return DISPATCH_ROW_NONE;
}

// "undo" takes back one half-move, "remove" two, in any game mode: front ends of protocol
// version 1 take back while the engine plays its side.
int take_back_command(char* word, int searching) {
    if (searching == 1 || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    game_undo_move();
    if (dispatch_is_word(word, "remove")) {
        game_undo_move();
    }
    return DISPATCH_GO_ON;
}

// "force" again, or after the game's end: the moves that follow are played.
int force_again_command(char* word, int searching) {
    if (searching == 1 || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    game_set_force_mode();
    return DISPATCH_GO_ON;
}

// "sd N", a depth limit, and "st N", seconds per move; both outlive a new game.
int search_limit_command(const char* word, const char* argument) {
    if (dispatch_is_word(word, "sd")) {
        search_depth_max = std::max(0, std::atoi(argument));
    } else {
        clock_set_move_time(std::atoi(argument));
    }
    return DISPATCH_GO_ON;
}

// "analyze" and "setboard", which the engine never does while it thinks.
int position_command(char* word, const char* argument, int searching) {
    if (searching == 1 || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    return dispatch_is_word(word, "analyze") ? analysis_run() : any_front_end_setboard(argument);
}

// Commands that change the game: while the engine thinks about its move (ChessX sends a new
// position and "go" when the person moves within its interval), the search ends without a
// move and the command acts after it, as "new" does.
constexpr const char* GAME_CHANGE_WORDS[] = {"setboard", "usermove", "undo",  "remove", "new",
                                             "variant",  "white",    "black", "force"};

bool changes_the_game(const char* word) {
    return std::any_of(std::begin(GAME_CHANGE_WORDS), std::end(GAME_CHANGE_WORDS),
                       [word](const char* change) { return dispatch_is_word(word, change); }) ||
           (edit_mode == 0 && any_front_end_reads_as_move(word));
}

int defer_change_while_thinking(const char* word, const char* argument) {
    char line[INPUT_LINE_MAX + 1];
    std::snprintf(line, sizeof line, "%s%s%s", word, argument[0] == '\0' ? "" : " ", argument);
    return dispatch_defer_game_change(line);
}

// "go" in a position whose side to move has no legal move: the game's result, and no search.
int go_finished_position(int searching) {
    if (searching == 1 || edit_mode == 1 || dispatch_game_runs() != 0 ||
        board_has_legal_move(&game_board, side_to_move) == 0) {
        return DISPATCH_ROW_NONE;  // the table's row decides
    }
    dispatch_report_game_end(board_in_check(&game_board, side_to_move) == 0 ? USER_MOVE_MATES
                                                                            : USER_MOVE_STALEMATES);
    game_mode = GAME_MODE_NONE;
    return DISPATCH_GO_ON;
}

}  // namespace

// Whether text reads as a move in coordinate form (or "O-O", "O-O-O") for the side to move.
bool any_front_end_reads_as_move(const char* text) {
    int fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0;
    return move_parse(text, side_to_move, &fx, &fy, &tx, &ty, &promotion) == 0;
}

// "variant" names either variant the mode offers, in whatever mode the game is.
int any_front_end_variant(char* word, const char* argument, int searching) {
    if (searching == 1 && analysis_active == 0) {
        return dispatch_not_legal(word);
    }
    if (str_equals_nocase(argument, "knightmate") == 0) {
        game_new(VARIANT_KNIGHTMATE);
    } else if (str_equals_nocase(argument, "normal") == 0) {
        game_new(VARIANT_NORMAL);
    } else {
        dispatch_report_unknown_variant(argument);
        return DISPATCH_GO_ON;
    }
    negotiation_closed = 1;
    return DISPATCH_GO_ON;
}

// "setboard FEN" in the game's variant; a game that had ended goes on in force mode.
int any_front_end_setboard(const char* argument) {
    Board position{};
    int   side = 0;
    char  error[FEN_ERROR_MAX];
    if (fen_read(argument, game_variant, &position, &side, error) != 0) {
        log_write_formatted("Position refused: %s", error);
        gui_send_line("tellusererror Illegal position");
        return DISPATCH_GO_ON;
    }
    game_set_position(&position, side);
    if (game_mode == GAME_MODE_NONE) {
        game_set_force_mode();
    }
    return DISPATCH_GO_ON;
}

int any_front_end_row(char* word, char* argument, int searching) {
    if (analysis_active == 1) {
        const int result = analysis_row(word, argument);
        if (result != DISPATCH_ROW_NONE) {
            return result;
        }
    } else if (searching == 1 && changes_the_game(word)) {
        return defer_change_while_thinking(word, argument);
    }
    if (dispatch_is_word(word, "go")) {
        return go_finished_position(searching);
    }
    if (dispatch_is_word(word, "xboard") || dispatch_is_word(word, "protover")) {
        return handshake_command(word);
    }
    if (dispatch_is_word(word, "remove") || dispatch_is_word(word, "undo")) {
        return take_back_command(word, searching);
    }
    if (dispatch_is_word(word, "variant")) {
        return any_front_end_variant(word, argument, searching);
    }
    if (dispatch_is_word(word, "force") && game_mode != GAME_MODE_ENGINE) {
        return force_again_command(word, searching);
    }
    if (dispatch_is_word(word, "result") && searching == 0 && edit_mode == 0) {
        // Also after the engine announced the end itself, or in force mode: the game is over.
        game_mode = GAME_MODE_NONE;
        return DISPATCH_GO_ON;
    }
    if (dispatch_is_word(word, "white") || dispatch_is_word(word, "black")) {
        return colour_command(word, searching);
    }
    if (dispatch_is_word(word, "sd") || dispatch_is_word(word, "st")) {
        return search_limit_command(word, argument);
    }
    if (dispatch_is_word(word, "analyze") || dispatch_is_word(word, "setboard")) {
        return position_command(word, argument, searching);
    }
    if (is_quiet_word(word)) {
        return DISPATCH_GO_ON;
    }
    if (edit_mode == 0 && any_front_end_reads_as_move(word)) {
        return dispatch_usermove_row(word, word, searching);
    }
    return DISPATCH_ROW_NONE;
}

void any_front_end_first_line() {
    char xboard[] = "xboard";
    (void)handshake_command(xboard);
}
