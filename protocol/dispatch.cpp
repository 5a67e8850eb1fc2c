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
//   remove                  state 1 v1; searching; edit                  -> undo twice
//   undo                    state 1 v1; searching; edit; mode not 2      -> undo once
//   retract                 state 1 v1; searching; edit; mode 0          -> undo twice
//   edit                    state 1 v1; searching; mode 0; edit          -> edit mode
//   c, #, .                 searching; not in edit mode                  -> edit commands
//   random, hard, easy      state 1 v1; edit                             -> nothing
//   piece placement "Ke1"   edit mode only
//   anything else           "Error (unknown command): %s"
//
// The mode for any front end (any_front_end 1, option -a) refuses no front end: "xboard" (or
// any first line) starts a normal game, a front end that never sends "protover" is played as
// one that did, the features need no confirmation, and rows of its own come before the table:
// analysis, setboard, sd and st, white and black, taking back in any game mode, a handshake
// sent again, bare moves, and words it takes quietly.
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
#include "protocol/analysis.h"
#include "protocol/clock.h"
#include "protocol/game.h"
#include "protocol/greeting.h"
#include "protocol/negotiation.h"
#include "protocol/uci.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "search/search.h"

int  protocol_state     = 0;
int  colors_accepted    = 0;
int  usermove_accepted  = 0;
int  negotiation_closed = 0;
int  post_thinking      = 0;
int  edit_mode          = 0;
Side edit_side          = SIDE_WHITE;
int  greeting_sent      = 0;
int  new_game_pending   = 0;
int  any_front_end      = 0;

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
constexpr int ROW_NONE        = 1;  // the word is no row of this table: the next one decides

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

int not_legal(char* word) {
    report_not_legal_now(word);
    return DISPATCH_GO_ON;
}

int protocol_v1() {
    report_protocol_v1();
    return DISPATCH_END;
}

// The handshake as the game's commands see it: in the mode for any front end, one that never
// sends "protover" (protocol version 1) is played as one that did.
int handshake_state() {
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

void start_new_game() {
    game_new(VARIANT_NORMAL);
    edit_mode          = 0;
    negotiation_closed = 1;
    greeting_sent      = 0;
}

int dispatch_deferred();

// The engine's turn, for "go" (leaving force mode afterwards) and after a user move.
int engine_turn(int after_go) {
    const int result = engine_move_and_report();
    if (result < 0 && result != -2) {
        new_game_pending = 0;
        deferred_lines.clear();
        deferred_next = 0;
        return DISPATCH_END;
    }
    if (new_game_pending == 1) {
        // "new" came while the engine thought: the game it asked for starts now, and the
        // lines that followed it are handled in it.
        new_game_pending = 0;
        start_new_game();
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

// The log entry and the error line for a move game_apply_user_move refused with result.
void report_user_move_refused(int result, const char* argument) {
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

int usermove_command(const char* argument) {
    const int result = game_apply_user_move(argument);
    switch (result) {
    case USER_MOVE_MADE:
        return game_mode == GAME_MODE_ENGINE ? engine_turn(0) : DISPATCH_GO_ON;
    case USER_MOVE_MATES:
        if (engine_is_white() != 0) {
            log_write_line("Black mates.");
            gui_send_line("0-1 {Black mates}");
        } else {
            log_write_line("White mates.");
            gui_send_line("1-0 {White mates}");
        }
        return DISPATCH_GO_ON;
    case USER_MOVE_STALEMATES:
        log_write_line("Stalemate.");
        gui_send_line("1/2-1/2 {Stalemate}");
        return DISPATCH_GO_ON;
    default:
        report_user_move_refused(result, argument);
        return DISPATCH_GO_ON;
    }
}

// A three-character word "kE1": piece letter, file, rank; -1 when it is not one.
int piece_placement(const char* word) {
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

bool is_word(const char* word, const char* command) {
    return std::strcmp(word, command) == 0;
}

int post_command(char* word) {
    if (handshake_state() == 1) {
        report_not_legal_now(word);  // and the check below still decides
    }
    if (features_confirmed() != 0) {
        return DISPATCH_END;
    }
    negotiation_closed = 1;
    post_thinking      = is_word(word, "post") ? 1 : 0;
    return DISPATCH_GO_ON;
}

// The line for a variant the engine does not play, straight to standard output (not logged).
void report_unknown_variant(const char* argument) {
    std::printf("Error (unknown variant): Variant '%s' is not supported/known\n", argument);
    std::fflush(stdout);
}

int variant_command(char* word, const char* argument, int searching) {
    if (handshake_state() == 1) {
        report_not_legal_now(word);  // and the check below still decides
    }
    if (features_confirmed() != 0) {
        return DISPATCH_END;
    }
    if (searching == 1 || game_mode != GAME_MODE_ENGINE) {
        return not_legal(word);
    }
    if (str_equals_nocase(argument, "knightmate") == 0) {
        game_new(VARIANT_KNIGHTMATE);
        negotiation_closed = 1;
    } else {
        report_unknown_variant(argument);
    }
    return DISPATCH_GO_ON;
}

int ping_command(char* word, const char* argument) {
    if (handshake_state() == 1) {
        return not_legal(word);
    }
    gui_send_formatted("pong %s", argument);
    return DISPATCH_GO_ON;
}

int result_command(char* word, int searching) {
    // A search started by "go" in force mode is the engine's turn as much as one after a
    // user move: the game's end stops it too.
    const bool engine_thinks = searching == 1 && game_mode == GAME_MODE_FORCE;
    if (handshake_state() == 1 || (game_mode != GAME_MODE_ENGINE && !engine_thinks) ||
        edit_mode == 1) {
        return not_legal(word);
    }
    // The score and comment are not needed: the game is simply over.
    game_mode = GAME_MODE_NONE;
    return searching == 1 ? DISPATCH_MOVE_NOW : DISPATCH_GO_ON;
}

int force_command(char* word, int searching) {
    if (handshake_state() == 1) {
        return protocol_v1();
    }
    if (searching == 1 || game_mode != GAME_MODE_ENGINE || edit_mode == 1) {
        return not_legal(word);
    }
    game_set_force_mode();
    return DISPATCH_GO_ON;
}

int quit_command() {
    log_write_formatted("Termination request at: %s", time_of_day_text());
    return DISPATCH_END;
}

int new_command(int searching) {
    if (handshake_state() == 1) {
        return protocol_v1();
    }
    if (features_confirmed() != 0) {
        return DISPATCH_END;
    }
    if (searching == 1) {
        // The search ends without a move; the new game starts once it has.
        new_game_pending = 1;
        return DISPATCH_NEW_GAME;
    }
    start_new_game();
    return DISPATCH_GO_ON;
}

int name_command(char* word, const char* argument, int searching) {
    if (handshake_state() == 1 || searching == 1 || game_mode == GAME_MODE_NONE || edit_mode == 1) {
        return not_legal(word);
    }
    if (greeting_sent == 0) {
        greeting_sent = 1;
        gui_send_formatted("tellall %s", greeting_compose(argument));
    }
    return DISPATCH_GO_ON;
}

int game_runs() {
    return game_mode == GAME_MODE_ENGINE || game_mode == GAME_MODE_FORCE ? 0 : -1;
}

// "time", "otim" (the opponent's clock is not used) and "level".
int clock_command(char* word, char* argument) {
    if (handshake_state() == 1 || game_runs() != 0 || edit_mode == 1) {
        return not_legal(word);
    }
    if (is_word(word, "time")) {
        clock_set_time(std::atoi(argument));
    } else if (is_word(word, "level")) {
        level_command(argument);
    }
    return DISPATCH_GO_ON;
}

int go_command(char* word, int searching) {
    if (handshake_state() == 1 || searching == 1 || game_runs() != 0 || edit_mode == 1) {
        return not_legal(word);
    }
    negotiation_closed = 1;
    return engine_turn(1);
}

int move_now_command(char* word, int searching) {
    if (searching == 0 || handshake_state() < 2 || edit_mode == 1) {
        return not_legal(word);
    }
    return DISPATCH_MOVE_NOW;
}

int usermove_row(char* word, const char* argument, int searching) {
    if (handshake_state() == 1) {
        // A version-1 front end is told, but the engine goes on.
        report_protocol_v1();
        return DISPATCH_GO_ON;
    }
    if (searching == 1 || game_mode == GAME_MODE_NONE || edit_mode == 1) {
        return not_legal(word);
    }
    return usermove_command(argument);
}

// "remove" and "retract" take back two half-moves, "undo" one; only force mode acts.
int takeback_command(char* word, int searching) {
    if (handshake_state() == 1) {
        return protocol_v1();
    }
    const bool undo = is_word(word, "undo");
    if (searching == 1 || edit_mode == 1 || (undo && game_mode != GAME_MODE_FORCE) ||
        (is_word(word, "retract") && game_mode == GAME_MODE_NONE)) {
        return not_legal(word);
    }
    game_undo_move();
    if (!undo) {
        game_undo_move();
    }
    return DISPATCH_GO_ON;
}

int edit_command(char* word, int searching) {
    if (handshake_state() == 1) {
        return protocol_v1();
    }
    if (searching == 1 || game_mode == GAME_MODE_NONE || edit_mode == 1) {
        return not_legal(word);
    }
    edit_mode          = 1;
    negotiation_closed = 1;
    return DISPATCH_GO_ON;
}

// "c" toggles the side of placed pieces, "#" clears the board, "." leaves edit mode with
// the position as it stands.
void edit_step(const char* word) {
    if (is_word(word, "c")) {
        edit_side = edit_side == SIDE_WHITE ? SIDE_BLACK : SIDE_WHITE;
    } else if (is_word(word, "#")) {
        edit_clear_board();
    } else {
        edit_mode = 0;
    }
}

int edit_step_command(char* word, int searching) {
    if (searching == 1 || edit_mode == 0) {
        return not_legal(word);
    }
    edit_step(word);
    return DISPATCH_GO_ON;
}

// "random", "hard" and "easy" change nothing.
int play_style_command(char* word) {
    if (handshake_state() == 1) {
        return protocol_v1();
    }
    if (edit_mode == 1) {
        return not_legal(word);
    }
    return DISPATCH_GO_ON;
}

// ---- The mode for any front end ----

// Words a front end sends that change nothing here: replies to the features (every one is
// played on), play styles, pondering (never done), the memory and cores it offers (the pool
// is fixed), the opponent's clock, draw offers, hints, and "exit" outside an analysis.
constexpr const char* QUIET_WORDS[] = {
    "accepted", "rejected", "random", "easy", "hard",  "computer", "ponder", "memory", "depth",
    "otim",     "draw",     "hint",   "bk",   "cores", "egtpath",  "option", "exit"};

bool is_quiet_word(const char* word) {
    return std::any_of(std::begin(QUIET_WORDS), std::end(QUIET_WORDS),
                       [word](const char* quiet) { return is_word(word, quiet); });
}

// Whether text reads as a move in coordinate form (or "O-O", "O-O-O") for the side to move.
bool reads_as_move(const char* text) {
    int fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0;
    return move_parse(text, side_to_move, &fx, &fy, &tx, &ty, &promotion) == 0;
}

// "variant" names either variant the mode offers, in whatever mode the game is.
int any_variant_command(char* word, const char* argument, int searching) {
    if (searching == 1 && analysis_active == 0) {
        return not_legal(word);
    }
    if (str_equals_nocase(argument, "knightmate") == 0) {
        game_new(VARIANT_KNIGHTMATE);
    } else if (str_equals_nocase(argument, "normal") == 0) {
        game_new(VARIANT_NORMAL);
    } else {
        report_unknown_variant(argument);
        return DISPATCH_GO_ON;
    }
    negotiation_closed = 1;
    return DISPATCH_GO_ON;
}

// "setboard FEN" in the game's variant; a game that had ended goes on in force mode.
int setboard_command(const char* argument) {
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

// "white" and "black" (protocol version 1): that side is to move, the engine plays the other.
int colour_command(char* word, int searching) {
    if (searching == 1 || edit_mode == 1) {
        return not_legal(word);
    }
    side_to_move = is_word(word, "white") ? SIDE_WHITE : SIDE_BLACK;
    engine_side  = board_other_side(static_cast<Side>(side_to_move));
    return DISPATCH_GO_ON;
}

// The position changed under the running analysis: the search stops and starts again.
int restart_analysis() {
    analysis_position_changed();
    return DISPATCH_MOVE_NOW;
}

// A move while analysing is played for the side to move, and the analysis goes on from the
// position after it (mate and stalemate too: the front end announces the end of its game).
int analysis_move(const char* text) {
    const int result = game_apply_user_move(text);
    if (result != USER_MOVE_MADE && result != USER_MOVE_MATES && result != USER_MOVE_STALEMATES) {
        report_user_move_refused(result, text);
        return DISPATCH_GO_ON;
    }
    game_set_force_mode();
    return restart_analysis();
}

// Rows that act while analysing: the search runs on a copy of the position, so the game may
// change under it; every change restarts the analysis.
int analysis_row(char* word, char* argument) {
    if (is_word(word, "exit")) {
        analysis_active = 0;
        return DISPATCH_MOVE_NOW;
    }
    if (edit_mode == 1 && (is_word(word, "c") || is_word(word, "#") || is_word(word, "."))) {
        edit_step(word);
        return edit_mode == 0 ? restart_analysis() : DISPATCH_GO_ON;
    }
    if (edit_mode == 1) {
        return piece_placement(word) == 0 ? DISPATCH_GO_ON : ROW_NONE;
    }
    if (is_word(word, ".")) {
        analysis_send_status();
        return DISPATCH_GO_ON;
    }
    if (is_word(word, "edit")) {
        edit_mode = 1;
        return DISPATCH_GO_ON;
    }
    if (is_word(word, "usermove")) {
        return analysis_move(argument);
    }
    if (reads_as_move(word)) {
        return analysis_move(word);
    }
    if (is_word(word, "undo") || is_word(word, "remove")) {
        game_undo_move();
        if (is_word(word, "remove")) {
            game_undo_move();
        }
        return restart_analysis();
    }
    if (is_word(word, "new") || is_word(word, "variant") || is_word(word, "setboard")) {
        if (is_word(word, "new")) {
            start_new_game();
        } else if (is_word(word, "variant")) {
            any_variant_command(word, argument, 1);
        } else {
            setboard_command(argument);
        }
        game_set_force_mode();
        return restart_analysis();
    }
    if (is_word(word, "analyze") || is_word(word, "force") || is_word(word, "?") ||
        is_word(word, "result")) {
        return DISPATCH_GO_ON;  // the analysis simply goes on
    }
    return ROW_NONE;
}

// A handshake sent again (Scid sends its own twice) is answered again; the first "xboard" is
// the table's.
int handshake_again(char* word) {
    if (is_word(word, "protover") && protocol_state == 2) {
        negotiation_send_features();
        return DISPATCH_GO_ON;
    }
    return is_word(word, "xboard") && protocol_state != 0 ? DISPATCH_GO_ON : ROW_NONE;
}

// "undo" takes back one half-move, "remove" two, in any game mode: front ends of protocol
// version 1 take back while the engine plays its side.
int take_back_command(char* word, int searching) {
    if (searching == 1 || edit_mode == 1) {
        return not_legal(word);
    }
    game_take_back();
    if (is_word(word, "remove")) {
        game_take_back();
    }
    return DISPATCH_GO_ON;
}

// "force" again, or after the game's end: the moves that follow are played.
int force_again_command(char* word, int searching) {
    if (searching == 1 || edit_mode == 1) {
        return not_legal(word);
    }
    game_set_force_mode();
    return DISPATCH_GO_ON;
}

// "sd N", a depth limit, and "st N", seconds per move; both outlive a new game.
int search_limit_command(const char* word, const char* argument) {
    if (is_word(word, "sd")) {
        search_depth_max = std::max(0, std::atoi(argument));
    } else {
        clock_set_move_time(std::atoi(argument));
    }
    return DISPATCH_GO_ON;
}

// "analyze" and "setboard", which the engine never does while it thinks.
int position_command(char* word, const char* argument, int searching) {
    if (searching == 1 || edit_mode == 1) {
        return not_legal(word);
    }
    return is_word(word, "analyze") ? analysis_run() : setboard_command(argument);
}

// Rows of the mode for any front end, tried before the table.
int any_front_end_row(char* word, char* argument, int searching) {
    if (analysis_active == 1) {
        const int result = analysis_row(word, argument);
        if (result != ROW_NONE) {
            return result;
        }
    }
    if (is_word(word, "xboard") || is_word(word, "protover")) {
        return handshake_again(word);
    }
    if (is_word(word, "remove") || is_word(word, "undo")) {
        return take_back_command(word, searching);
    }
    if (is_word(word, "variant")) {
        return any_variant_command(word, argument, searching);
    }
    if (is_word(word, "force") && game_mode != GAME_MODE_ENGINE) {
        return force_again_command(word, searching);
    }
    if (is_word(word, "result") && searching == 0 && edit_mode == 0) {
        // Also after the engine announced the end itself, or in force mode: the game is over.
        game_mode = GAME_MODE_NONE;
        return DISPATCH_GO_ON;
    }
    if (is_word(word, "white") || is_word(word, "black")) {
        return colour_command(word, searching);
    }
    if (is_word(word, "sd") || is_word(word, "st")) {
        return search_limit_command(word, argument);
    }
    if (is_word(word, "analyze") || is_word(word, "setboard")) {
        return position_command(word, argument, searching);
    }
    if (is_quiet_word(word)) {
        return DISPATCH_GO_ON;
    }
    if (edit_mode == 0 && reads_as_move(word)) {
        return usermove_row(word, word, searching);
    }
    return ROW_NONE;
}

// ---- The table ----

// "xboard"; in the mode for any front end it also starts a normal game, as a front end that
// speaks version 1 of the protocol sends no "new" before its first "go".
int xboard_command(char* word) {
    const bool first  = protocol_state == 0;
    const int  result = negotiation_xboard(word);
    if (any_front_end == 1 && first) {
        start_new_game();
    }
    return result;
}

// Every row after the handshake's first line, in table order.
int command_table(char* word, char* argument, int searching) {
    if (any_front_end == 1) {
        const int result = any_front_end_row(word, argument, searching);
        if (result != ROW_NONE) {
            return result;
        }
    }
    if (is_word(word, "xboard")) {
        return xboard_command(word);
    }
    if (is_word(word, "nopost") || is_word(word, "post")) {
        return post_command(word);
    }
    if (is_word(word, "variant")) {
        return variant_command(word, argument, searching);
    }
    if (is_word(word, "protover")) {
        return negotiation_protover(word);
    }
    if (is_word(word, "rejected")) {
        return negotiation_reply(word, argument, 0, searching);
    }
    if (is_word(word, "accepted")) {
        return negotiation_reply(word, argument, 1, searching);
    }
    if (is_word(word, "ping")) {
        return ping_command(word, argument);
    }
    if (is_word(word, "result")) {
        return result_command(word, searching);
    }
    if (is_word(word, "force")) {
        return force_command(word, searching);
    }
    if (is_word(word, "quit")) {
        return quit_command();
    }
    if (is_word(word, "new")) {
        return new_command(searching);
    }
    if (is_word(word, "name")) {
        return name_command(word, argument, searching);
    }
    if (is_word(word, "time") || is_word(word, "otim") || is_word(word, "level")) {
        return clock_command(word, argument);
    }
    if (is_word(word, "go")) {
        return go_command(word, searching);
    }
    if (is_word(word, "?")) {
        return move_now_command(word, searching);
    }
    if (is_word(word, "usermove")) {
        return usermove_row(word, argument, searching);
    }
    if (is_word(word, "remove") || is_word(word, "undo") || is_word(word, "retract")) {
        return takeback_command(word, searching);
    }
    if (is_word(word, "edit")) {
        return edit_command(word, searching);
    }
    if (is_word(word, "c") || is_word(word, "#") || is_word(word, ".")) {
        return edit_step_command(word, searching);
    }
    if (is_word(word, "random") || is_word(word, "hard") || is_word(word, "easy")) {
        return play_style_command(word);
    }
    if (edit_mode == 1 && searching == 0 && piece_placement(word) == 0) {
        return DISPATCH_GO_ON;
    }
    gui_send_formatted("Error (unknown command): %s", word);
    return DISPATCH_GO_ON;
}

// Splits and dispatches a line that has been logged already.
int command_line(char* line, int searching) {
    if (searching == 1 && new_game_pending == 1) {
        // Only "quit" still acts before the new game; the rest belongs to that game.
        char quit_word[DISPATCH_WORD_MAX + 1];
        dispatch_command_word(line, quit_word);
        if (!is_word(quit_word, "quit")) {
            return defer_line(line);
        }
        new_game_pending = 0;  // the engine ends instead
        deferred_lines.clear();
        deferred_next = 0;
    }
    char  word[DISPATCH_WORD_MAX + 1];
    char* argument = split_command(line, word);
    if (!is_word(word, "xboard") && protocol_state == 0 && any_front_end == 1) {
        // Any front end is played, also one that does not say "xboard" first.
        char xboard[] = "xboard";
        xboard_command(xboard);
    } else if (!is_word(word, "xboard") && protocol_state == 0) {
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
