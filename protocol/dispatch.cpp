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
//   result                  state 1; mode not 1; edit                    -> mode 0 (-2 searching)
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
#include "protocol/dispatch.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "frontend/output.h"
#include "frontend/str.h"
#include "protocol/greeting.h"
#include "protocol/negotiation.h"

int  protocol_state     = 0;
int  colors_accepted    = 0;
int  usermove_accepted  = 0;
int  negotiation_closed = 0;
int  post_thinking      = 0;
int  edit_mode          = 0;
Side edit_side          = SIDE_WHITE;
int  greeting_sent      = 0;
int  new_game_pending   = 0;

const char feature_list[] =
    "ping=1 playother=0 variants=\"normal,knightmate,berolina\" analyze=0 sigterm=0 sigint=0 "
    "time=1 usermove=1 setboard=0 colors=0 name=1 nps=0 ics=0 debug=1 pause=0 memory=0 san=0 "
    "reuse=1";

namespace {

constexpr int LOG_LINE_MAX       = 398;
constexpr int NOT_LEGAL_MAX      = 98;
constexpr int TERMINATION_MAX    = 198;

void lower_in_place(char* s) {
    for (; *s != '\0'; ++s) {
        *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    }
}

void send_formatted(const char* format, const char* text) {
    char reply[DISPATCH_REPLY_MAX + 1];
    std::snprintf(reply, sizeof reply, format, text);
    gui_send_line(reply);
}

void log_received(const char* line) {
    char entry[LOG_LINE_MAX + 1];
    std::snprintf(entry, sizeof entry, "stdin: %s\n", line);
    log_write_line(entry);
}

// Splits the line into its lower-cased command word and the argument, which is what is
// left of the line itself after the word and the blanks behind it.
char* split_command(char* line, char* word) {
    str_trim_left(line);
    const int space = str_find_char(line, ' ');
    if (space <= 0) {
        str_copy_bounded(word, line, DISPATCH_WORD_MAX);
        lower_in_place(word);
        return line + std::strlen(line);
    }
    str_copy_bounded(word, line, DISPATCH_WORD_MAX);
    str_cut_at_space(word);
    lower_in_place(word);
    str_drop_prefix(line, space + 1);
    str_trim_left(line);
    return line;
}

int not_legal(char* word) {
    report_not_legal_now(word);
    return DISPATCH_GO_ON;
}

// 0 when both vital features were accepted; otherwise the refusal has been sent.
int features_confirmed() {
    if (colors_accepted == 1 && usermove_accepted == 1) {
        return 0;
    }
    report_features_unconfirmed();
    return -1;
}

// Every row after the handshake's first line, in table order.
int command_table(char* word, char* argument, int searching) {
    const int state = protocol_state;
    if (std::strcmp(word, "xboard") == 0) {
        return negotiation_xboard(word);
    }
    if (std::strcmp(word, "nopost") == 0 || std::strcmp(word, "post") == 0) {
        if (state == 1) {
            report_not_legal_now(word);
        }
        if (features_confirmed() != 0) {
            return DISPATCH_END;
        }
        negotiation_closed = 1;
        post_thinking      = std::strcmp(word, "post") == 0 ? 1 : 0;
        return DISPATCH_GO_ON;
    }
    if (std::strcmp(word, "protover") == 0) {
        return negotiation_protover(word);
    }
    if (std::strcmp(word, "rejected") == 0) {
        return negotiation_reply(word, argument, 0, searching);
    }
    if (std::strcmp(word, "accepted") == 0) {
        return negotiation_reply(word, argument, 1, searching);
    }
    if (std::strcmp(word, "ping") == 0) {
        if (state == 1) {
            return not_legal(word);
        }
        send_formatted("pong %s", argument);
        return DISPATCH_GO_ON;
    }
    if (std::strcmp(word, "quit") == 0) {
        char entry[TERMINATION_MAX + 1];
        std::snprintf(entry, sizeof entry, "Termination request at: %s", time_of_day_text());
        log_write_line(entry);
        return DISPATCH_END;
    }
    send_formatted("Error (unknown command): %s", word);
    return DISPATCH_GO_ON;
}

// Splits and dispatches a line that has been logged already.
int command_line(char* line, int searching) {
    char  word[DISPATCH_WORD_MAX + 1];
    char* argument = split_command(line, word);
    if (std::strcmp(word, "xboard") != 0 && protocol_state == 0) {
        gui_send_line("If you're just some human, sorry there is no proper interface! Better "
                      "leave the usage to the GUI frontends.");
        gui_send_line("Use XBoard/WinBoard, Checkmate, PyChess or others.");
        return DISPATCH_END;
    }
    return command_table(word, argument, searching);
}

}  // namespace

int dispatch_command(char* line, int searching) {
    log_received(line);
    return command_line(line, searching);
}

void report_not_legal_now(char* word) {
    lower_in_place(word);
    char reply[NOT_LEGAL_MAX + 1];
    std::snprintf(reply, sizeof reply, "Error (command not legal now): %s", word);
    gui_send_line(reply);
}

int dispatch_equals_nocase(const char* a, const char* b) {
    if (std::strlen(a) != std::strlen(b)) {
        return -1;
    }
    return str_ends_with_nocase(a, b);
}
