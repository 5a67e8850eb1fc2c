// search/candidates.cpp - the driver's list of root moves, kept sorted by score.
#include "search/candidates.h"

#include <new>
#include <utility>

#include "platform/platform.h"
#include "rules/board.h"
#include "rules/move.h"

namespace {

// Compares the move alone, not the score, by walking the whole list if need be.
bool list_holds_move(const CandidateMove* head, const Move& move) {
    for (const CandidateMove* c = head; c != nullptr; c = c->next)
        if (c->move == move)
            return true;
    return false;
}

}  // namespace

// The root moves as candidates, in the reverse order of the generated list, scores 0.
CandidateMove* candidates_from_moves(const Board* roots) {
    CandidateMove* head = nullptr;
    for (const MoveSlot* slot = roots->link; slot != nullptr; slot = slot->next) {
        CandidateMove* node = new (std::nothrow) CandidateMove{};
        if (node == nullptr)
            continue;  // out of memory: the move is left out
        node->move = slot->move;
        // Prepending reverses the order: slots A, B, C become C, B, A. As the pool's list runs
        // from the last generated move to the first, unshuffled moves come out in generation
        // order.
        node->next = head;
        if (head != nullptr)
            head->prev = node;
        head = node;
    }
    return head;
}

int candidates_count(const CandidateMove* head) {
    int count = 0;
    for (const CandidateMove* c = head; c != nullptr; c = c->next)
        ++count;
    return count;
}

bool keep_unsearched(CandidateMove** sorted, const CandidateMove* list) {
    bool any_above = false;
    for (const CandidateMove* o = list; o != nullptr; o = o->next) {
        // sorted grows during the loop, so a move that occurs twice in list is also added only
        // once.
        if (list_holds_move(*sorted, o->move))
            continue;
        candidates_insert_sorted(sorted, o);
        // Only moves missing from sorted get here, so a good score on one already held does not
        // make the result true.
        if (o->score > SCORE_MATED)
            any_above = true;
    }
    return any_above;
}

void candidates_insert_sorted(CandidateMove** head, const CandidateMove* node) {
    CandidateMove* copy = new (std::nothrow) CandidateMove(*node);
    if (copy == nullptr)
        return;  // out of memory: the move is left out
    CandidateMove* before = nullptr;
    CandidateMove* at     = *head;
    // Scores run from high to low, and <= puts a newcomer behind its equals: into 50, 30, 20 a new
    // 30 goes just before the 20.
    while (at != nullptr && copy->score <= at->score) {
        before = at;
        at     = at->next;
    }
    // The copy still carries the links of the list node came from, so both must be overwritten;
    // node and its own list stay unchanged.
    copy->prev = before;
    copy->next = at;
    if (at != nullptr)
        at->prev = copy;
    if (before != nullptr)
        before->next = copy;
    else
        *head = copy;
}

void candidates_free(CandidateMove** head) {
    while (*head != nullptr) {
        // The link is read before the node is deleted; at the end the caller's head is null.
        CandidateMove* const next = (*head)->next;
        delete *head;
        *head = next;
    }
}

void shuffle_moves(Board* board) {
    MoveSlot* slots[SHUFFLE_MAX];
    int       n = 0;
    for (MoveSlot* s = board->link; s != nullptr && n < SHUFFLE_MAX; s = s->next)
        slots[n++] = s;
    for (int i = 0; i < n; ++i) {
        const int   r       = platform_rand();
        const float product = static_cast<float>(r) * static_cast<float>(n);
        // Scales r to an index: r = 16384 with n = 40 gives 655360 / 32768 = 20. An r from 0 to
        // 32767 keeps j within 0..n-1.
        const int   j       = static_cast<int>(static_cast<double>(product) * (1.0 / 32768.0));
        // Only the moves change places; self, index and next stay with their slots, so the list
        // and the pool's records remain valid.
        if (j != i)
            std::swap(slots[i]->move, slots[j]->move);
    }
}
