// tests/support/reset_state.h - puts process-wide engine state back to its start values.
#pragma once

// The protocol layer: modes, negotiation flags, the game, its history and the clock.
void reset_protocol_state();
