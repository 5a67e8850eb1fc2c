// fuzz/fuzz_env.cpp - what every fuzz target needs around the engine.
#include "fuzz_env.h"

#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#include "frontend/output.h"
#include "frontend/str.h"
#include "rules/board.h"
#include "rules/movepool.h"

namespace {

// Shared support for the fuzz targets: it redirects the process's output, builds boards from raw
// bytes and checks engine state between steps. The setup must run before a target uses the move
// pool or takes output, and repeat calls return at once. Failed setup steps and failed checks
// alike end in fuzz_fail, which aborts the process. The table below serves both ways, turning
// three bits into a kind and listing the kinds a board may hold.
constexpr PieceKind KINDS[8] = {KIND_EMPTY,  KIND_QUEEN,  KIND_KING, KIND_ROOK,
                                KIND_BISHOP, KIND_KNIGHT, KIND_PAWN, KIND_EMPTY};

bool designed_kind(PieceKind kind) {
    for (const PieceKind k : KINDS)
        if (k == kind)
            return true;
    return false;
}

}  // namespace

void fuzz_env_init() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (movepool_init() != 0)
        fuzz_fail("cannot create the move pool");
    str_copy_bounded(exe_directory, "/nonexistent-quorvanel-fuzz/", EXE_DIRECTORY_MAX);
    // Text already buffered must leave through the old descriptor, or it would land in the memory
    // file.
    std::fflush(stdout);
    const int memory_fd = memfd_create("quorvanel-fuzz-stdout", 0);
    if (memory_fd < 0 || dup2(memory_fd, STDOUT_FILENO) < 0)
        fuzz_fail("cannot send standard output to a file in memory");
    // Descriptor 1 still refers to the file, so it stays open.
    close(memory_fd);
}

std::string fuzz_take_output() {
    std::fflush(stdout);
    std::string text;
    char        block[4096];
    if (lseek(STDOUT_FILENO, 0, SEEK_SET) != 0)
        fuzz_fail("cannot read back standard output");
    for (ssize_t n; (n = read(STDOUT_FILENO, block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    // Truncating does not move the offset; without the seek the next write would leave a gap of
    // NUL bytes at the front.
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0)
        fuzz_fail("cannot empty standard output");
    return text;
}

void fuzz_fail(const char* what) {
    std::fprintf(stderr, "FUZZ INVARIANT BROKEN: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void fuzz_check_board(const Board* board, const char* where) {
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            const Square& sq = board->squares[x][y];
            // A square is empty exactly when it has no side.
            if (!designed_kind(sq.kind) || sq.spare != 0 || sq.side > SIDE_BLACK ||
                (sq.kind == KIND_EMPTY) != (sq.side == SIDE_NONE))
                fuzz_fail(where);
        }
    if (board->black_queenside_lost > 1 || board->black_kingside_lost > 1 ||
        board->white_queenside_lost > 1 || board->white_kingside_lost > 1 || board->ep_active > 1)
        fuzz_fail(where);
    // Coordinates matter only while the marker is active.
    if (board->ep_active == 1 &&
        (board->ep_x < 0 || board->ep_x > 7 || board->ep_y < 0 || board->ep_y > 7))
        fuzz_fail(where);
}

void fuzz_check_pool_free(const char* where) {
    for (int i = 0; i < MOVEPOOL_SIZE; ++i)
        if (movepool_slots[i].in_use != 0)
            fuzz_fail(where);
}

void fuzz_board_from_bytes(Board* board, const std::uint8_t (&bytes)[67]) {
    *board = Board{};
    for (int i = 0; i < 64; ++i) {
        // Byte 11 gives index 3, a rook, and its bit 8 makes it black; indexes 0 and 7 both leave
        // the square empty.
        const PieceKind kind = KINDS[bytes[i] & 7];
        if (kind != KIND_EMPTY)
            board->squares[i / 8][i % 8] =
                Square{(bytes[i] & 8) != 0 ? SIDE_BLACK : SIDE_WHITE, kind, 0};
    }
    const std::uint8_t castling = bytes[64];
    board->black_queenside_lost = castling & 1;
    board->black_kingside_lost  = (castling >> 1) & 1;
    board->white_queenside_lost = (castling >> 2) & 1;
    board->white_kingside_lost  = (castling >> 3) & 1;
    board->ep_active            = bytes[65] & 1;
    // Byte 28 gives x 3 and y 4; the masks keep both within 0 to 7.
    board->ep_x                 = static_cast<std::int8_t>((bytes[66] >> 3) & 7);
    board->ep_y                 = static_cast<std::int8_t>(bytes[66] & 7);
}
