// search/pv.cpp - the principal variation's text.
#include "search/pv.h"

#include "frontend/str.h"

void pv_append_text(char* pv, const PvLine& line) {
    for (int i = 0; i < line.length; ++i) {
        const PvMove& m = line.moves[i];
        // Tested at each move, not by index, so text the caller already left in pv also gets a
        // blank before the line's first move.
        if (pv[0] != '\0')
            str_append_bounded(pv, " ", PV_MAX);
        const Move& move = m.move;
        str_append_bounded(
            pv, move_text(m.kind, move.from_x, move.from_y, move.to_x, move.to_y, move.promotion),
            PV_MAX);
        if (m.mark != '\0') {
            // The append takes a terminated string, so the single character gets its own.
            const char mark[2] = {m.mark, '\0'};
            str_append_bounded(pv, mark, PV_MAX);
        }
    }
}
