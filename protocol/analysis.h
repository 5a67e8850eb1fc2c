// protocol/analysis.h - analysis for the mode for any front end: "analyze" searches the game's
// position until "exit", a thinking line per iteration, and starts again whenever the position
// changes under it. A mated or stalemated position is not searched.
#pragma once

extern int analysis_active;   // 1 between "analyze" and "exit"
extern int analysis_restart;  // 1 once the position changed under the running analysis

// The "analyze" command: analyses until "exit" (0) or until "quit" (-1). When the input ends
// during a search the result is -1 too; when it ends while the analysis waits for a command
// (its search has gone as deep as it goes), the analysis ends with 0 and the main loop meets
// the end next. Commands are read meanwhile as while thinking and handed to the dispatcher.
int analysis_run();
// The rows that act while analysing (the search runs on a copy of the game's position, so the
// game may change under it): a change restarts the analysis, "exit" ends it, "." sends the
// status line; DISPATCH_ROW_NONE for the words it leaves to the other rows.
int analysis_row(char* word, char* argument);
