// protocol/analysis.h - analysis for the mode for any front end: "analyze" searches the game's
// position until "exit", a thinking line per iteration, and starts again whenever the position
// changes under it.
#pragma once

extern int analysis_active;   // 1 between "analyze" and "exit"
extern int analysis_restart;  // 1 once the position changed under the running analysis

// The "analyze" command: analyses until "exit" (0) or until "quit" or the end of input (-1).
// Commands are read meanwhile as while thinking and handed to the dispatcher.
int analysis_run();
// Asks the running analysis to start again on the game's position as it now stands.
void analysis_position_changed();
// "." while analysing: "stat01: time nodes depth moves-left moves-total" of the iteration.
void analysis_send_status();
