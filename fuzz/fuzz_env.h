// fuzz/fuzz_env.h - what every fuzz target needs around the engine: the move pool, a log
// that costs nothing, standard output out of the fuzzer's way, and the checks they share.
#pragma once

#include <cstdint>
#include <string>

struct Board;

// Once per process: creates the move pool, points the log at a folder that does not exist (so
// every log write fails at once, as it does on an unwritable disk) and sends standard output
// to a file in memory.
void fuzz_env_init();
// What the engine wrote to standard output since the last call.
std::string fuzz_take_output();
// Stops the fuzzer with a message on standard error: an invariant the engine broke.
[[noreturn]] void fuzz_fail(const char* what);
// Fails unless every square, castling byte and the en-passant marker hold designed values.
void fuzz_check_board(const Board* board, const char* where);
// Fails unless every move pool slot has been given back.
void fuzz_check_pool_free(const char* where);
// A position from 67 bytes of fuzz data: any piece or none on each square, castling bytes,
// and an en-passant marker on the board or none, as edit mode can leave them.
void fuzz_board_from_bytes(Board* board, const std::uint8_t (&bytes)[67]);
