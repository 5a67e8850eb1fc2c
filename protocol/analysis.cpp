// protocol/analysis.cpp - analysis of the game's position until the front end says "exit":
// the loop that searches and waits, and the rows that act on the commands read meanwhile.
#include "protocol/analysis.h"

#include <cstdio>

#include "frontend/input.h"
#include "frontend/output.h"
#include "protocol/any_front_end.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "protocol/dispatch_rows.h"
#include "protocol/game.h"
#include "search/search.h"

int analysis_active  = 0;
int analysis_restart = 0;

namespace {

constexpr int STATUS_LINE_SIZE = 80;  // five numbers and the word

// True while the analysed position is mated or stalemated.
bool position_finished = false;

// Once the search has gone as deep as it goes, the commands are waited for here, handled as
// while thinking. DISPATCH_END for "quit"; the end of input ends the analysis quietly, and
// the main loop meets it next.
int wait_for_change() {
    while (analysis_active == 1 && analysis_restart == 0) {
        char*     line = nullptr;
        const int got  = input_poll_line(&line, 1);
        if (got == 0) {
            analysis_active = 0;
            return DISPATCH_GO_ON;
        }
        if (got == 1 && dispatch_command(line, 1) == DISPATCH_END)
            return DISPATCH_END;
    }
    return DISPATCH_GO_ON;
}

// "." while analysing: "stat01: time nodes depth moves-left moves-total" of the iteration.
void analysis_send_status() {
    if (position_finished) {
        gui_send_line("stat01: 0 0 0 0 0");  // nothing searched
        return;
    }
    char line[STATUS_LINE_SIZE];
    std::snprintf(line, sizeof line, "stat01: %d %d %d %d %d", stopwatch_centiseconds(), node_count,
                  root_depth, root_moves - root_moves_done, root_moves);
    gui_send_line(line);
}

// The position changed under the running analysis: its search stops, and the analysis starts
// again on the game's position as it now stands.
int restart_analysis() {
    analysis_restart = 1;
    return DISPATCH_ANALYSIS_STOP;
}

// A move while analysing is played for the side to move, and the analysis goes on from the
// position after it (mate and stalemate too: the front end announces the end of its game).
int analysis_move(const char* text) {
    const int result = game_apply_user_move(text);
    if (result != USER_MOVE_MADE && result != USER_MOVE_MATES && result != USER_MOVE_STALEMATES) {
        dispatch_report_refused_move(result, text);
        return DISPATCH_GO_ON;
    }
    game_set_force_mode();
    return restart_analysis();
}

}  // namespace

int analysis_run() {
    analysis_active = 1;
    // Moves sent while analysing are played for either side; the engine answers none.
    game_set_force_mode();
    int result = DISPATCH_GO_ON;
    while (analysis_active == 1 && result == DISPATCH_GO_ON) {
        analysis_restart = 0;
        // A mated or stalemated side has nothing to analyse: no search, no thinking line.
        position_finished = board_has_legal_move(&game_board, side_to_move) != 0;
        // The search works on a copy: the commands it reads may change the game under it.
        Board position{};
        board_copy_position(&position, &game_board);
        if (!position_finished && search_analyse(&position, side_to_move) == -2)
            result = DISPATCH_END;
        else if (analysis_active == 1 && analysis_restart == 0)
            result = wait_for_change();
    }
    analysis_active = 0;
    return result;
}

int analysis_row(char* word, char* argument) {
    if (dispatch_is_word(word, "exit")) {
        analysis_active = 0;  // its search stops, and the analysis ends
        return DISPATCH_ANALYSIS_STOP;
    }
    if (edit_mode == 1 && (dispatch_is_word(word, "c") || dispatch_is_word(word, "#") ||
                           dispatch_is_word(word, "."))) {
        dispatch_edit_step(word);
        return edit_mode == 0 ? restart_analysis() : DISPATCH_GO_ON;
    }
    if (edit_mode == 1) {
        return dispatch_piece_placement(word) == 0 ? DISPATCH_GO_ON : DISPATCH_ROW_NONE;
    }
    if (dispatch_is_word(word, ".")) {
        analysis_send_status();
        return DISPATCH_GO_ON;
    }
    if (dispatch_is_word(word, "edit")) {
        edit_mode = 1;
        return DISPATCH_GO_ON;
    }
    if (dispatch_is_word(word, "usermove")) {
        return analysis_move(argument);
    }
    if (any_front_end_reads_as_move(word)) {
        return analysis_move(word);
    }
    if (dispatch_is_word(word, "undo") || dispatch_is_word(word, "remove")) {
        game_undo_move();
        if (dispatch_is_word(word, "remove")) {
            game_undo_move();
        }
        return restart_analysis();
    }
    if (dispatch_is_word(word, "new") || dispatch_is_word(word, "variant") ||
        dispatch_is_word(word, "setboard")) {
        if (dispatch_is_word(word, "new")) {
            dispatch_start_new_game();
        } else if (dispatch_is_word(word, "variant")) {
            (void)any_front_end_variant(word, argument, 1);
        } else {
            (void)any_front_end_setboard(argument);
        }
        game_set_force_mode();
        return restart_analysis();
    }
    if (dispatch_is_word(word, "analyze") || dispatch_is_word(word, "force") ||
        dispatch_is_word(word, "?") || dispatch_is_word(word, "result")) {
        return DISPATCH_GO_ON;  // the analysis simply goes on
    }
    return DISPATCH_ROW_NONE;
}
