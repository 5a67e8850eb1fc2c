// protocol/analysis.cpp - analysis of the game's position until the front end says "exit".
#include "protocol/analysis.h"

#include <cstdio>

#include "frontend/input.h"
#include "frontend/output.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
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

void analysis_position_changed() {
    analysis_restart = 1;
}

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
