// rules/movepool.cpp - the fixed pool of move slots.
#include "rules/movepool.h"

#include <cassert>
#include <cstdlib>

// Slots from this block and lists on list_stack share these counters. movepool_used sums both, so
// every slot taken also shrinks the room of the next list.
MoveSlot*    movepool_slots     = nullptr;
std::int32_t movepool_cursor    = -1;
std::int32_t movepool_used      = 0;
std::int32_t movepool_peak_mark = 0;

namespace {

Move list_stack[MOVEPOOL_SIZE];
int  list_stack_top = 0;

}  // namespace

int movepool_init() {
    // One block for the whole run; calloc gives the zero fill.
    movepool_slots = static_cast<MoveSlot*>(std::calloc(MOVEPOOL_SIZE, sizeof(MoveSlot)));
    return movepool_slots != nullptr ? 0 : -1;
}

MoveSlot* movepool_alloc() {
    int i = movepool_cursor < 0 ? 0 : movepool_cursor;
    // The search for a free slot never wraps around to slot 0.
    while (i < MOVEPOOL_SIZE && movepool_slots[i].in_use != 0)
        ++i;
    if (i >= MOVEPOOL_SIZE)
        return nullptr;

    MoveSlot* slot = &movepool_slots[i];
    ++movepool_used;
    // The mark stays one above the use: from 0, the first slot gives use 1 and mark 2, the second
    // use 2 and mark 3.
    if (movepool_used >= movepool_peak_mark)
        movepool_peak_mark = movepool_used + 1;
    slot->in_use = 1;
    slot->self   = slot;
    slot->index  = static_cast<std::uint32_t>(i);
    // When the next slot is taken the cursor stays put, and the next call walks over the taken run
    // from here.
    if (i < MOVEPOOL_SIZE - 1 && movepool_slots[i + 1].in_use == 0)
        movepool_cursor = i + 1;
    return slot;
}

void movepool_free(MoveSlot* slot) {
    // A slot never taken still has a null self from the zero fill, so it fails the first test; one
    // already given back fails the second.
    if (slot->self != slot || slot->self->in_use != 1)
        return;
    slot->in_use = 0;
    --movepool_used;
    // The cursor must drop to a freed slot below it, since the search only runs upward and would
    // otherwise miss that slot.
    if (movepool_cursor > static_cast<std::int32_t>(slot->index))
        movepool_cursor = static_cast<std::int32_t>(slot->index);
}

void movepool_free_list(Board* board) {
    while (board->link != nullptr) {
        MoveSlot* const next = board->link->next;
        movepool_free(board->link);
        board->link = next;
    }
}

void movepool_reset() {
    for (int i = 0; i < MOVEPOOL_SIZE; ++i)
        movepool_slots[i].in_use = 0;
    movepool_cursor = 0;
}

void movepool_reset_peak() {
    movepool_peak_mark = 0;
}

int movepool_peak() {
    return movepool_peak_mark;
}

MoveList movepool_list_begin() {
    // Every move on the stack is counted as a taken slot, so the stack has room for every
    // free slot.
    assert(list_stack_top <= movepool_used && movepool_used <= MOVEPOOL_SIZE);
    // Nothing is reserved until the commit: a second begin before it would hand out the same
    // memory. With 4990 moves taken, the capacity is 10.
    return MoveList{&list_stack[list_stack_top], 0, MOVEPOOL_SIZE - movepool_used};
}

void movepool_list_commit(const MoveList& list) {
    assert(list.moves == &list_stack[list_stack_top]);
    list_stack_top += list.count;
    movepool_used += list.count;
    if (list.count > 0 && movepool_used >= movepool_peak_mark)
        movepool_peak_mark = movepool_used + 1;
}

void movepool_count_unlisted(int count) {
    // With use 40, mark 43 and count 5, 45 reaches the mark, which becomes 46 while the use stays
    // 40.
    if (count > 0 && movepool_used + count >= movepool_peak_mark)
        movepool_peak_mark = movepool_used + count + 1;
}

void movepool_list_end(const MoveList& list) {
    // The list must still have the count it was committed with, as that count finds its end and is
    // subtracted below.
    assert(list.moves + list.count == &list_stack[list_stack_top]);
    list_stack_top -= list.count;
    movepool_used -= list.count;
}
