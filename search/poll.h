// search/poll.h - what the search reads while it runs: the commands that arrive and the clock.
#pragma once

// 1 while an analysis runs: it deepens until a command stops it, whatever the clock says.
extern int analysing;

// Reads a command that has arrived and asks the clock: true when the node must end now.
bool poll_ends_node();
