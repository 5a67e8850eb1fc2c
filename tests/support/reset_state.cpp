// tests/support/reset_state.cpp - puts process-wide engine state back to its start values.
#include "support/reset_state.h"

#include "protocol/analysis.h"
#include "protocol/clock.h"
#include "protocol/clock_any.h"
#include "protocol/dispatch.h"
#include "protocol/game.h"
#include "protocol/uci.h"
#include "search/search.h"

// Assigns start values to the protocol layer's globals, so that a test does not inherit modes,
// game or clock from an earlier one in the same process. Most are set directly; the history and
// one part of the clock state are cleared through their own functions. A global added to that
// state needs a line here too, or its value carries over from test to test.
void reset_protocol_state() {
    protocol_state      = 0;
    colors_accepted     = 0;
    usermove_accepted   = 0;
    negotiation_closed  = 0;
    post_thinking       = 0;
    edit_mode           = 0;
    edit_side           = SIDE_WHITE;
    greeting_sent       = 0;
    game_change_pending = 0;
    any_front_end       = 0;
    analysis_active     = 0;
    analysis_restart    = 0;
    uci_active          = 0;
    uci_variant         = VARIANT_NORMAL;

    game_board   = Board{};
    side_to_move = 0;
    engine_side  = 0;
    game_mode    = GAME_MODE_NONE;
    game_variant = 0;
    history_clear();
    search_count     = 0;
    search_depth_max = 0;

    clock_seconds_left    = NO_CLOCK;
    clock_reset_seconds   = NO_CLOCK;
    moves_per_period      = 0;
    moves_to_go           = -1;
    move_budget_seconds   = 0.0f;
    increment_seconds     = 0.0f;
    clock_mark            = 0;
    move_seconds_spent    = 0;
    stopwatch_start_ticks = 0;
    clock_move_seconds    = 0;
    clock_any_clear();
}
