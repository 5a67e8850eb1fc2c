// search/candidates.h - the driver's list of root moves beyond what search.h offers: made from
// the generated root moves, counted, and kept whole when an iteration is interrupted.
#pragma once

#include "search/search.h"

// The root moves as candidates, in the reverse order of the generated list, scores 0.
CandidateMove* candidates_from_moves(const Board* roots);
int            candidates_count(const CandidateMove* head);
// Inserts the candidates of list that sorted lacks, the moves an interrupted iteration did not
// search to the end, with the scores of the previous iteration: true when one scored above
// SCORE_MATED.
bool keep_unsearched(CandidateMove** sorted, const CandidateMove* list);
