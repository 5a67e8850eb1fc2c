// The move pool: cursor, counts, peak mark, giving slots back.
#include <gtest/gtest.h>

#include "rules/board.h"
#include "rules/movepool.h"

namespace {

class MovePool : public testing::Test {
  protected:
    // movepool_reset frees the slots but leaves movepool_used as it was, so the count is zeroed by
    // hand. Without that, the exact counts below would depend on which test ran before.
    void SetUp() override {
        movepool_reset();
        movepool_cursor = -1;
        movepool_used   = 0;
        movepool_reset_peak();
    }
    void TearDown() override {
        movepool_reset();
        movepool_used = 0;
    }
};

TEST_F(MovePool, FirstAllocationTakesSlotZero) {
    MoveSlot* s = movepool_alloc();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->index, 0u);
    EXPECT_EQ(s->self, s);
    // The cursor ends one past the slot just handed out, and twelve allocations in a row leave it
    // at 12.
    EXPECT_EQ(movepool_cursor, 1);
    EXPECT_EQ(movepool_peak(), 2) << "the mark reads one more than the greatest use";
}

TEST_F(MovePool, FillsInOrderThenRunsOut) {
    for (std::uint32_t i = 0; i < MOVEPOOL_SIZE; ++i) {
        MoveSlot* s = movepool_alloc();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->index, i);
    }
    EXPECT_EQ(movepool_alloc(), nullptr);
    EXPECT_EQ(movepool_used, MOVEPOOL_SIZE);
    EXPECT_EQ(movepool_peak(), MOVEPOOL_SIZE + 1);
}

TEST_F(MovePool, GivingBackMovesTheCursorDown) {
    MoveSlot* slots[12];
    for (MoveSlot*& s : slots)
        s = movepool_alloc();
    ASSERT_EQ(movepool_cursor, 12);
    // Freeing slot 7 pulls the cursor from 12 down to 7. The next allocation reuses 7, and the one
    // after passes the taken slots 8 to 11 and lands on 12.
    movepool_free(slots[7]);
    EXPECT_EQ(movepool_cursor, 7);
    EXPECT_EQ(movepool_alloc()->index, 7u);
    EXPECT_EQ(movepool_cursor, 7) << "slot 8 is in use";
    EXPECT_EQ(movepool_alloc()->index, 12u);
}

TEST_F(MovePool, BadReleasesAreIgnored) {
    MoveSlot* a = movepool_alloc();
    MoveSlot* b = movepool_alloc();
    movepool_free(a);
    movepool_free(a);
    EXPECT_EQ(movepool_used, 1) << "a double release counts once";
    b->self = a;
    movepool_free(b);
    EXPECT_EQ(movepool_used, 1) << "a slot whose self field is wrong stays taken";
}

TEST_F(MovePool, ResetFreesEverySlotButKeepsTheCounts) {
    movepool_alloc();
    movepool_alloc();
    movepool_reset();
    EXPECT_EQ(movepool_alloc()->index, 0u);
    // Two allocations before the reset and one after it make 3, although one slot is in use.
    EXPECT_EQ(movepool_used, 3);
}

TEST_F(MovePool, FreeListGivesBackEverySlot) {
    Board board{};
    // An empty list is accepted and leaves the count at zero.
    movepool_free_list(&board);
    EXPECT_EQ(movepool_used, 0);
    for (int i = 0; i < 3; ++i) {
        MoveSlot* s = movepool_alloc();
        // Each slot is pushed at the head, so the list runs 2, 1, 0. Slot 0 is the lowest one
        // released, which is where the cursor must end.
        s->next     = board.link;
        board.link  = s;
    }
    movepool_free_list(&board);
    EXPECT_EQ(board.link, nullptr);
    EXPECT_EQ(movepool_used, 0);
    EXPECT_EQ(movepool_cursor, 0);
}

}  // namespace
