// rules/movepool.h - the fixed pool of 5000 move slots every generated move lives in.
#pragma once

#include <cstdint>

#include "rules/board.h"
#include "rules/movegen.h"

inline constexpr int MOVEPOOL_SIZE = 5000;

// One generated move. The move is written by the taker; self, index and in_use belong to the
// pool alone.
struct MoveSlot {
    MoveSlot*     self;   // the slot's own address, written when taken
    std::uint32_t index;  // position in the pool, 0..4999
    Move          move;
    MoveSlot*     next;    // next slot of the same list, null at the end
    std::int32_t  in_use;  // 1 while taken
};

extern MoveSlot*    movepool_slots;   // the 5000 slots, one block
extern std::int32_t movepool_cursor;  // where the next allocation starts looking (-1 counts as 0)
extern std::int32_t movepool_used;    // slots taken and not given back
extern std::int32_t movepool_peak_mark;  // one more than the greatest use since the last reset

// Obtains and zero-fills the slots: 0 on success, -1 when the memory cannot be had.
[[nodiscard]] int movepool_init();
// Takes a free slot at or after the cursor; null when there is none.
MoveSlot* movepool_alloc();
// Gives one slot back; a slot not in use or whose self field is wrong is ignored.
void movepool_free(MoveSlot* slot);
// Gives back every slot of the list headed in board->link and leaves link null.
void movepool_free_list(Board* board);
// Marks every slot free and sets the cursor to 0; the counts stay.
void movepool_reset();
// Sets the peak mark to 0.
void movepool_reset_peak();
// The peak mark.
[[nodiscard]] int movepool_peak();

// The search and perft take their move lists in the pool's stack rather than in slots, and give
// them back newest first. The pool counts them as taken, so its use, its peak and its room are
// those of taking a slot per move.
// An empty list at the top of the stack, with room for as many moves as the pool has free.
[[nodiscard]] MoveList movepool_list_begin();
// Counts the list's moves as taken: the use and the peak change as count allocations would.
void movepool_list_commit(const MoveList& list);
// Counts count moves more as taken for the peak alone, as if the newest list held them too:
// the search's replies that a cut-off left ungenerated. The use does not change.
void movepool_count_unlisted(int count);
// Gives the list back; it must be the newest list still taken.
void movepool_list_end(const MoveList& list);
