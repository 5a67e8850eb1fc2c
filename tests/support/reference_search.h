// tests/support/reference_search.h - the recursive search in its plain form, to check the
// engine's search_node against: every reply generated with movegen_all and played on a copy,
// every legality question asked of board_in_check, every leaf scored by evaluate_position, and
// the line's text built at every node.
#pragma once

struct Board;
struct Move;

// Scores move (of the side to move in board) searched to depth with the window (alpha, beta),
// with the arguments, results, line text and node_count increments of search_node. Never polls
// the input or the clock: it is meant for positions searched with an idle input and no clock,
// where a poll never ends a node.
float reference_search_node(char* pv, const Board* board, const Move& move, int depth,
                            int minimizing, float alpha, float beta);
