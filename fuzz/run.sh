#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz) and runs each for a bounded time on a
# scratch copy of its seed corpus, so the repository's corpus stays as it is. Prints the
# inputs executed and the coverage per target; fails if any target finds a crash, a hang,
# a sanitizer report or a broken invariant (the input is kept under build-fuzz/artifacts).
#
#   fuzz/run.sh [--workers N] [--corpus DIR] [seconds per target (default 60)] [target ...]
#   targets: input_lines dispatch move_check fen (default: all)
#
# --workers N  runs N fuzzing processes per target side by side (libFuzzer's fork mode),
#              sharing one corpus; 2 keeps both cores of a two-core machine busy.
# --corpus DIR makes a campaign: each target also starts from DIR/<target>, and what the
#              run learnt is merged into it afterwards, minimized (libFuzzer's -merge=1),
#              so the next run with the same DIR goes on where this one stopped.
set -euo pipefail
cd "$(dirname "$0")/.."

workers=1
campaign=
while [ $# -gt 0 ]; do
    case $1 in
    --workers) workers=$2; shift 2 ;;
    --corpus) campaign=$(realpath -m "$2"); shift 2 ;;
    *) break ;;
    esac
done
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
    [ -z "$campaign" ] || { mkdir -p "$campaign/$t" && cp -r "$campaign/$t/." "$scratch/$t/"; }
    extra=()
    case $t in
    input_lines) extra+=(-max_len=8192) ;;  # room for lines past the line limit
    dispatch) extra+=(-dict=fuzz/dispatch.dict) ;;
    move_check) extra+=(-dict=fuzz/moves.dict) ;;
    esac
    parallel=()  # fork mode ignores a hang unless told otherwise
    [ "$workers" -le 1 ] || parallel=(-fork="$workers" -ignore_timeouts=0)
    log="$scratch/$t.log"
    status=0
    ./build-fuzz/fuzz/fuzz_"$t" "$scratch/$t" "${extra[@]}" "${parallel[@]}" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$t-" </dev/null >"$log" 2>&1 || status=$?
    # libFuzzer 14 names the count "units", later ones "runs"; fork mode only prints the
    # running total ("#N: cov: ...").
    runs=$(sed -n 's/^stat::number_of_executed_\(runs\|units\): *//p' "$log")
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
    echo "fuzz_$t: ${runs:-?} inputs executed in ${seconds} s, ${cov:-cov: ?}, exit $status"
    if [ -n "$campaign" ]; then
        merged="$scratch/$t.merged"
        mkdir "$merged"
        if ./build-fuzz/fuzz/fuzz_"$t" -merge=1 "$merged" "$scratch/$t" "${extra[@]}" \
            -timeout=30 -rss_limit_mb=2048 </dev/null >"$scratch/$t.merge.log" 2>&1; then
            rm -rf "${campaign:?}/$t" && mv "$merged" "$campaign/$t"
        else
            echo "fuzz_$t: the merge failed; $campaign/$t is left as it was" >&2
            status=1
        fi
        echo "fuzz_$t: $(ls "$campaign/$t" | wc -l) inputs kept in $campaign/$t"
    fi
    if [ "$status" -ne 0 ]; then
        failed+=("$t")
        grep -E 'ERROR|INVARIANT|SUMMARY|Test unit written|^    #[0-9]+ ' "$log" | head -40 || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failures in ${failed[*]}; inputs kept in $artifacts" >&2
    exit 1
fi
