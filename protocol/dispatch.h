// protocol/dispatch.h - the command dispatcher and the engine's modes.
#pragma once

extern int post_thinking;  // 1 after "post": thinking lines are sent

// Handles one input line. 0 go on; -1 end the engine; inside a search (searching 1) also
// -2 stop and play the best move found, -3 "new" arrived.
int dispatch_command(char* line, int searching);
