#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz) and runs each for a bounded time on a
# scratch copy of its seed corpus, so the repository's corpus stays as it is. Prints the
# inputs executed and the coverage per target; fails if any target finds a crash, a hang,
# a sanitizer report or a broken invariant (the input is kept under build-fuzz/artifacts).
#
#   fuzz/run.sh [seconds per target (default 60)] [target ...]
#   targets: input_lines dispatch move_check fen (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(input_lines dispatch move_check fen)

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B build-fuzz -DQUORVANEL_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF >/dev/null
grep -q '^QUORVANEL_FUZZ:BOOL=ON' build-fuzz/CMakeCache.txt ||
    { echo "fuzz: this compiler cannot build libFuzzer targets" >&2; exit 1; }
cmake --build build-fuzz -j2 --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d /tmp/quorvanel-fuzz-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"

failed=()
for t in "${targets[@]}"; do
    mkdir -p "$scratch/$t"
    cp fuzz/corpus/"$t"/* "$scratch/$t/"
    extra=()
    case $t in
    input_lines) extra+=(-max_len=8192) ;;  # room for lines past the line limit
    dispatch) extra+=(-dict=fuzz/dispatch.dict) ;;
    move_check) extra+=(-dict=fuzz/moves.dict) ;;
    esac
    log="$scratch/$t.log"
    status=0
    ./build-fuzz/fuzz/fuzz_"$t" "$scratch/$t" "${extra[@]}" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$t-" </dev/null >"$log" 2>&1 || status=$?
    # libFuzzer 14 names the count "units", later ones "runs".
    runs=$(sed -n 's/^stat::number_of_executed_\(runs\|units\): *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
    echo "fuzz_$t: ${runs:-?} inputs executed in ${seconds} s, ${cov:-cov: ?}, exit $status"
    if [ "$status" -ne 0 ]; then
        failed+=("$t")
        grep -E 'ERROR|INVARIANT|SUMMARY|Test unit written|^    #[0-9]+ ' "$log" | head -40 || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failures in ${failed[*]}; inputs kept in $artifacts" >&2
    exit 1
fi
