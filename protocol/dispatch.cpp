// protocol/dispatch.cpp - the command dispatcher and the engine's modes.
//
// Commands, matched in this order (conditions tested in the order written; "v1" refuses a
// version-1 front end and ends, "unconf" ends unless usermove and colors were accepted,
// every other refusal is the not-legal line):
//   xboard                  handshake
//   nopost, post            state 1: not-legal line, go on; unconf       -> post_thinking
//   variant                 state 1: not-legal line, go on; unconf; searching; mode not 1
//   protover, rejected, accepted   handshake
//   ping                    state 1                                      -> "pong %s"
//   result                  state 1; mode not 1 (unless searching); edit -> mode 0 (-2 searching)
//   force                   state 1 v1; searching; mode not 1; edit      -> force mode
//   quit                                                                 -> -1
//   new                     state 1 v1; unconf; searching: -3            -> new normal game
//   name                    state 1; searching; mode 0; edit             -> greeting once
//   time, otim, level       state 1; mode not 1 or 2; edit               -> clock
//   go                      state 1; searching; mode not 1 or 2; edit    -> engine's turn
//   ?                       not searching; state below 2; edit           -> -2
//   usermove                state 1 v1 (go on); searching; mode 0; edit  -> the move
//   remove                  state 1 v1; searching; edit        -> undo twice while a game runs
//   undo                    state 1 v1; searching; edit; mode not 2      -> undo once
//   retract                 state 1 v1; searching; edit; mode 0          -> undo twice
//   edit                    state 1 v1; searching; mode 0; edit          -> edit mode
//   c, #, .                 searching; not in edit mode                  -> edit commands
//   random, hard, easy      state 1 v1; edit                             -> nothing
//   piece placement "Ke1"   edit mode only
//   anything else           "Error (unknown command): %s"
//
// The mode for any front end (any_front_end 1, option -a) tries its own rows first
// (protocol/any_front_end.cpp) and reads a front end that never sent "protover" as one that did;
// the table below is the same in both modes.
#include "protocol/dispatch.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/str.h"
#include "protocol/any_front_end.h"
#include "protocol/clock.h"
#include "protocol/dispatch_rows.h"
#include "protocol/game.h"
#include "protocol/greeting.h"
#include "protocol/negotiation.h"
#include "protocol/uci.h"
#include "rules/move.h"

int  protocol_state      = 0;
int  colors_accepted     = 0;
int  usermove_accepted   = 0;
int  negotiation_closed  = 0;
int  post_thinking       = 0;
int  edit_mode           = 0;
Side edit_side           = SIDE_WHITE;
int  greeting_sent       = 0;
int  game_change_pending = 0;
int  any_front_end       = 0;

const char feature_list[] =
    "ping=1 playother=0 variants=\"normal,knightmate,berolina\" analyze=0 sigterm=0 sigint=0 "
    "time=1 usermove=1 setboard=0 colors=0 name=1 nps=0 ics=0 debug=1 pause=0 memory=0 san=0 "
    "reuse=1";

// What the mode for any front end offers, and only that: no variant it cannot play. It says
// nothing against SIGTERM, which ends it as "quit" would (python-chess refuses sigterm=0).
const char feature_list_any_front_end[] =
    "ping=1 playother=0 variants=\"normal,knightmate\" analyze=1 sigint=0 time=1 "
    "usermove=1 setboard=1 colors=0 name=1 nps=0 ics=0 debug=1 pause=0 memory=0 san=0 draw=0 "
    "reuse=1";

namespace {

constexpr int LEVEL_FIELD_MAX = 19;

// Lines read during the rest of a search that a "new" ended; they belong to the new game.
// However many a front end sends meanwhile, none may be lost.
std::vector<std::string> deferred_lines;
std::size_t              deferred_next = 0;

// Splits the line into its lower-cased command word and the argument, which is what is
// left of the line itself after the word and the blanks behind it.
char* split_command(char* line, char* word) {
    str_trim_left(line);
    const int space = str_find_char(line, ' ');
    if (space <= 0) {
        str_copy_bounded(word, line, DISPATCH_WORD_MAX);
        str_to_lower(word);
        return line + std::strlen(line);
    }
    str_copy_bounded(word, line, DISPATCH_WORD_MAX);
    str_cut_at_space(word);
    str_to_lower(word);
    str_drop_prefix(line, space + 1);
    str_trim_left(line);
    return line;
}

int protocol_v1() {
    report_protocol_v1();
    return DISPATCH_END;
}

// protocol_state as the game's commands see it: in the mode for any front end, state 1 (a front
// end that never sent "protover", protocol version 1) reads as 2, so that it is played as one
// that did.
int handshake_state_v1_as_v2() {
    return any_front_end == 1 && protocol_state == 1 ? 2 : protocol_state;
}

// 0 when both vital features were accepted (or any front end is played); otherwise the
// refusal has been sent.
int features_confirmed() {
    if ((colors_accepted == 1 && usermove_accepted == 1) || any_front_end == 1) {
        return 0;
    }
    report_features_unconfirmed();
    return -1;
}

int defer_line(const char* line);
int usermove_command(const char* argument);

}  // namespace

// ---- The rows of the modes beyond the table that need its own steps ----

// A command that changes the game arrived while the engine thinks: the search ends without a
// move, and the command (line) acts once it has, the lines after it in their turn.
int dispatch_defer_game_change(const char* line) {
    game_change_pending = 1;
    defer_line(line);
    return DISPATCH_NEW_GAME;
}

int dispatch_usermove_row(char* word, const char* argument, int searching) {
    if (handshake_state_v1_as_v2() == 1) {
        // A version-1 front end is told, but the engine goes on.
        report_protocol_v1();
        return DISPATCH_GO_ON;
    }
    if (searching == 1 || game_mode == GAME_MODE_NONE || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    return usermove_command(argument);
}

namespace {

int dispatch_deferred();

// The engine's turn, for "go" (leaving force mode afterwards) and after a user move.
int engine_turn(int after_go) {
    const int result = engine_move_and_report();
    if (result < 0 && result != -2) {
        game_change_pending = 0;
        deferred_lines.clear();
        deferred_next = 0;
        return DISPATCH_END;
    }
    if (game_change_pending == 1) {
        // "new" (or another change) came while the engine thought: it acts now, and the lines
        // that followed it are handled after it.
        game_change_pending = 0;
        return dispatch_deferred();
    }
    if (result == -2) {
        game_new(VARIANT_NORMAL);
        greeting_sent = 0;
    } else if (after_go == 1) {
        game_leave_force_mode();
    }
    return DISPATCH_GO_ON;
}

int defer_line(const char* line) {
    try {
        deferred_lines.emplace_back(line);
    } catch (const std::bad_alloc&) {
        log_write_line("Out of memory while a new game was pending: command dropped.");
    }
    return DISPATCH_GO_ON;
}

int command_line(char* line, int searching);

// A deferred line may start a search that defers more lines, so the list is walked by index
// and each line copied out before it runs.
int dispatch_deferred() {
    while (deferred_next < deferred_lines.size()) {
        char line[INPUT_LINE_MAX + 1];
        str_copy_bounded(line, deferred_lines[deferred_next].c_str(), INPUT_LINE_MAX);
        ++deferred_next;
        const int result = command_line(line, 0);
        if (result < 0) {
            deferred_lines.clear();
            deferred_next = 0;
            return result;
        }
    }
    deferred_lines.clear();
    deferred_next = 0;
    return DISPATCH_GO_ON;
}

// Hundredths of a second as the clock takes them: a front end's absurd number saturates
// instead of overflowing.
int centiseconds_saturated(long long centiseconds) {
    return static_cast<int>(std::clamp<long long>(centiseconds, INT_MIN, INT_MAX));
}

// Parses "MPS BASE INC" (BASE in minutes or minutes:seconds) and sets the time control.
void level_command(char* argument) {
    char moves_field[LEVEL_FIELD_MAX + 1];
    str_trim_left(argument);
    str_copy_bounded(moves_field, argument, LEVEL_FIELD_MAX);
    int space = str_find_char(moves_field, ' ');
    if (space <= 0) {
        std::printf("#bogus level cmd(1): [%s|%d]\n", moves_field, space);
        std::fflush(stdout);
        return;
    }
    moves_field[space] = '\0';
    str_drop_prefix(argument, space + 1);
    str_trim_left(argument);

    char base_field[LEVEL_FIELD_MAX + 1];
    str_copy_bounded(base_field, argument, LEVEL_FIELD_MAX);
    space = str_find_char(base_field, ' ');
    if (space <= 0) {
        std::printf("#bogus level cmd(2)\n");
        std::fflush(stdout);
        return;
    }
    base_field[space] = '\0';
    str_drop_prefix(argument, space + 1);
    str_trim_left(argument);
    str_trim_right(argument);

    long long base  = std::atoi(base_field) * 6000LL;
    const int colon = str_find_char(base_field, ':');
    if (colon > 0) {
        base += std::atoi(base_field + colon + 1) * 100LL;
    }
    clock_set_level(std::atoi(moves_field), centiseconds_saturated(base),
                    centiseconds_saturated(std::atoi(argument) * 100LL));
}

int usermove_command(const char* argument) {
    const int result = game_apply_user_move(argument);
    switch (result) {
    case USER_MOVE_MADE:
        return game_mode == GAME_MODE_ENGINE ? engine_turn(0) : DISPATCH_GO_ON;
    case USER_MOVE_MATES:
    case USER_MOVE_STALEMATES:
        dispatch_report_game_end(result);
        return DISPATCH_GO_ON;
    default:
        dispatch_report_refused_move(result, argument);
        return DISPATCH_GO_ON;
    }
}

int post_command(char* word) {
    if (handshake_state_v1_as_v2() == 1) {
        report_not_legal_now(word);  // and the check below still decides
    }
    if (features_confirmed() != 0) {
        return DISPATCH_END;
    }
    negotiation_closed = 1;
    post_thinking      = dispatch_is_word(word, "post") ? 1 : 0;
    return DISPATCH_GO_ON;
}

int variant_command(char* word, const char* argument, int searching) {
    if (handshake_state_v1_as_v2() == 1) {
        report_not_legal_now(word);  // and the check below still decides
    }
    if (features_confirmed() != 0) {
        return DISPATCH_END;
    }
    if (searching == 1 || game_mode != GAME_MODE_ENGINE) {
        return dispatch_not_legal(word);
    }
    if (str_equals_nocase(argument, "knightmate") == 0) {
        game_new(VARIANT_KNIGHTMATE);
        negotiation_closed = 1;
    } else {
        dispatch_report_unknown_variant(argument);
    }
    return DISPATCH_GO_ON;
}

int ping_command(char* word, const char* argument) {
    if (handshake_state_v1_as_v2() == 1) {
        return dispatch_not_legal(word);
    }
    gui_send_formatted("pong %s", argument);
    return DISPATCH_GO_ON;
}

int result_command(char* word, int searching) {
    // A search started by "go" in force mode is the engine's turn as much as one after a
    // user move: the game's end stops it too.
    const bool engine_thinks = searching == 1 && game_mode == GAME_MODE_FORCE;
    if (handshake_state_v1_as_v2() == 1 || (game_mode != GAME_MODE_ENGINE && !engine_thinks) ||
        edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    // The score and comment are not needed: the game is simply over.
    game_mode = GAME_MODE_NONE;
    return searching == 1 ? DISPATCH_MOVE_NOW : DISPATCH_GO_ON;
}

int force_command(char* word, int searching) {
    if (handshake_state_v1_as_v2() == 1) {
        return protocol_v1();
    }
    if (searching == 1 || game_mode != GAME_MODE_ENGINE || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    game_set_force_mode();
    return DISPATCH_GO_ON;
}

int quit_command() {
    log_write_formatted("Termination request at: %s", time_of_day_text());
    return DISPATCH_END;
}

int new_command(int searching) {
    if (handshake_state_v1_as_v2() == 1) {
        return protocol_v1();
    }
    if (features_confirmed() != 0) {
        return DISPATCH_END;
    }
    if (searching == 1) {
        return dispatch_defer_game_change("new");  // the new game starts once the search has ended
    }
    dispatch_start_new_game();
    return DISPATCH_GO_ON;
}

int name_command(char* word, const char* argument, int searching) {
    if (handshake_state_v1_as_v2() == 1 || searching == 1 || game_mode == GAME_MODE_NONE ||
        edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    if (greeting_sent == 0) {
        greeting_sent = 1;
        gui_send_formatted("tellall %s", greeting_compose(argument));
    }
    return DISPATCH_GO_ON;
}

// "time", "otim" (the opponent's clock is not used) and "level".
int clock_command(char* word, char* argument) {
    if (handshake_state_v1_as_v2() == 1 || dispatch_game_runs() != 0 || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    if (dispatch_is_word(word, "time")) {
        clock_set_time(std::atoi(argument));
    } else if (dispatch_is_word(word, "level")) {
        level_command(argument);
    }
    return DISPATCH_GO_ON;
}

int go_command(char* word, int searching) {
    if (handshake_state_v1_as_v2() == 1 || searching == 1 || dispatch_game_runs() != 0 ||
        edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    negotiation_closed = 1;
    return engine_turn(1);
}

int move_now_command(char* word, int searching) {
    if (searching == 0 || handshake_state_v1_as_v2() < 2 || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    return DISPATCH_MOVE_NOW;
}

// "remove" and "retract" take back two half-moves, the opponent's and the engine's answer,
// while the engine plays as in force mode; "undo" takes back one, in force mode only. After
// the game's end "remove" changes nothing.
int takeback_command(char* word, int searching) {
    if (handshake_state_v1_as_v2() == 1) {
        return protocol_v1();
    }
    const bool undo = dispatch_is_word(word, "undo");
    if (searching == 1 || edit_mode == 1 || (undo && game_mode != GAME_MODE_FORCE) ||
        (dispatch_is_word(word, "retract") && game_mode == GAME_MODE_NONE)) {
        return dispatch_not_legal(word);
    }
    if (game_mode == GAME_MODE_NONE) {
        return DISPATCH_GO_ON;
    }
    game_undo_move();
    if (!undo) {
        game_undo_move();
    }
    return DISPATCH_GO_ON;
}

int edit_command(char* word, int searching) {
    if (handshake_state_v1_as_v2() == 1) {
        return protocol_v1();
    }
    if (searching == 1 || game_mode == GAME_MODE_NONE || edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    edit_mode          = 1;
    negotiation_closed = 1;
    return DISPATCH_GO_ON;
}

int edit_step_command(char* word, int searching) {
    if (searching == 1 || edit_mode == 0) {
        return dispatch_not_legal(word);
    }
    dispatch_edit_step(word);
    return DISPATCH_GO_ON;
}

// "random", "hard" and "easy" change nothing.
int play_style_command(char* word) {
    if (handshake_state_v1_as_v2() == 1) {
        return protocol_v1();
    }
    if (edit_mode == 1) {
        return dispatch_not_legal(word);
    }
    return DISPATCH_GO_ON;
}

// ---- The table ----

// Every row after the handshake's first line, in table order.
int command_table(char* word, char* argument, int searching) {
    if (any_front_end == 1) {
        const int result = any_front_end_row(word, argument, searching);
        if (result != DISPATCH_ROW_NONE) {
            return result;
        }
    }
    if (dispatch_is_word(word, "xboard")) {
        return negotiation_xboard(word);
    }
    if (dispatch_is_word(word, "nopost") || dispatch_is_word(word, "post")) {
        return post_command(word);
    }
    if (dispatch_is_word(word, "variant")) {
        return variant_command(word, argument, searching);
    }
    if (dispatch_is_word(word, "protover")) {
        return negotiation_protover(word);
    }
    if (dispatch_is_word(word, "rejected")) {
        return negotiation_reply(word, argument, 0, searching);
    }
    if (dispatch_is_word(word, "accepted")) {
        return negotiation_reply(word, argument, 1, searching);
    }
    if (dispatch_is_word(word, "ping")) {
        return ping_command(word, argument);
    }
    if (dispatch_is_word(word, "result")) {
        return result_command(word, searching);
    }
    if (dispatch_is_word(word, "force")) {
        return force_command(word, searching);
    }
    if (dispatch_is_word(word, "quit")) {
        return quit_command();
    }
    if (dispatch_is_word(word, "new")) {
        return new_command(searching);
    }
    if (dispatch_is_word(word, "name")) {
        return name_command(word, argument, searching);
    }
    if (dispatch_is_word(word, "time") || dispatch_is_word(word, "otim") ||
        dispatch_is_word(word, "level")) {
        return clock_command(word, argument);
    }
    if (dispatch_is_word(word, "go")) {
        return go_command(word, searching);
    }
    if (dispatch_is_word(word, "?")) {
        return move_now_command(word, searching);
    }
    if (dispatch_is_word(word, "usermove")) {
        return dispatch_usermove_row(word, argument, searching);
    }
    if (dispatch_is_word(word, "remove") || dispatch_is_word(word, "undo") ||
        dispatch_is_word(word, "retract")) {
        return takeback_command(word, searching);
    }
    if (dispatch_is_word(word, "edit")) {
        return edit_command(word, searching);
    }
    if (dispatch_is_word(word, "c") || dispatch_is_word(word, "#") || dispatch_is_word(word, ".")) {
        return edit_step_command(word, searching);
    }
    if (dispatch_is_word(word, "random") || dispatch_is_word(word, "hard") ||
        dispatch_is_word(word, "easy")) {
        return play_style_command(word);
    }
    if (edit_mode == 1 && searching == 0 && dispatch_piece_placement(word) == 0) {
        return DISPATCH_GO_ON;
    }
    gui_send_formatted("Error (unknown command): %s", word);
    return DISPATCH_GO_ON;
}

// Splits and dispatches a line that has been logged already.
int command_line(char* line, int searching) {
    if (searching == 1 && game_change_pending == 1) {
        // Only "quit" still acts before the new game; the rest belongs to that game.
        char quit_word[DISPATCH_WORD_MAX + 1];
        dispatch_command_word(line, quit_word);
        if (!dispatch_is_word(quit_word, "quit")) {
            return defer_line(line);
        }
        game_change_pending = 0;  // the engine ends instead
        deferred_lines.clear();
        deferred_next = 0;
    }
    char  word[DISPATCH_WORD_MAX + 1];
    char* argument = split_command(line, word);
    if (!dispatch_is_word(word, "xboard") && protocol_state == 0 && any_front_end == 1) {
        any_front_end_first_line();  // any front end is played, also one that says no "xboard"
    } else if (!dispatch_is_word(word, "xboard") && protocol_state == 0) {
        gui_send_line("If you're just some human, sorry there is no proper interface! Better "
                      "leave the usage to the GUI frontends.");
        gui_send_line("Use XBoard/WinBoard, Checkmate, PyChess or others.");
        return DISPATCH_END;
    }
    return command_table(word, argument, searching);
}

}  // namespace

int dispatch_command(char* line, int searching) {
    log_write_formatted("stdin: %s\n", line);
    if (uci_claims_line(line))
        return uci_dispatch(line, searching);
    return command_line(line, searching);
}

void dispatch_command_word(const char* line, char* word) {
    char copy[INPUT_LINE_MAX + 1];
    str_copy_bounded(copy, line, INPUT_LINE_MAX);
    split_command(copy, word);
}

const char* dispatch_feature_list() {
    return any_front_end == 1 ? feature_list_any_front_end : feature_list;
}

void report_not_legal_now(char* word) {
    str_to_lower(word);
    gui_send_formatted("Error (command not legal now): %s", word);
}

void edit_put_piece(int x, int y, PieceKind kind, Side side) {
    if (x < 0 || x > 7 || y < 0 || y > 7) {
        return;
    }
    board_put_piece(&game_board, x, y, kind, side);
}

void edit_clear_board() {
    std::memset(&game_board, 0, BOARD_POSITION_BYTES);
}
