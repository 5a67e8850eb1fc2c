// search/poll.cpp - the search's polls of the input and the clock.
#include "search/poll.h"

#include "frontend/input.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "search/search.h"

int analysing = 0;

bool poll_ends_node() {
    // Once a command has stopped an analysis, its nodes end at once, and the commands after
    // that one are read by what follows the analysis.
    if (analysing == 1 && stop_requested == 1)
        return true;
    char*     line   = nullptr;
    const int polled = input_poll_line(&line, 0);
    if (polled == 0) {  // standard input has ended
        abort_requested = 1;
        return true;
    }
    if (polled == 1) {
        const int d = dispatch_command(line, 1);
        if (d == DISPATCH_END) {
            abort_requested = 1;
            return true;
        }
        if (d == DISPATCH_MOVE_NOW || d == DISPATCH_NEW_GAME) {
            stop_requested = 1;
            return true;
        }
        if (d < 0)
            return false;  // any other refusal: search on without asking the clock
    }
    if (analysing == 1)
        return false;  // an analysis knows no clock
    clock_account_elapsed();
    if (clock_may_continue() == 0) {
        stop_requested = 1;
        return true;
    }
    return false;
}
