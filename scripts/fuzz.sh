#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz and runs every one of them (or those named after the seconds) for the
# given seconds (default 60), two at a time and niced, from the seeds in fuzz/seeds and what earlier runs found
# (build-fuzz/corpus). The real drop files in ../shared/dropfiles, when they are there,
# are read as further seeds of the drop-file targets and never copied. A crash, a
# sanitizer report or a failed check is kept in build-fuzz/findings and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD  # the targets work in directories of their own: every path is absolute
seconds=${1:-60}
shift || true
./scripts/install-deps.sh

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORELL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j 2

targets=(dropfile_doorsys dropfile_dorinfo dropfile_pcboard dropfile_chaintxt dropfile_door32 config records screen
    keydecoder telnet watch call operator sysop league)
[ $# -gt 0 ] && targets=("$@")
findings=$root/build-fuzz/findings
mkdir -p "$findings"
rm -f "$findings"/*.log "$findings"/*.failed

run() {
    local target=$1 binary=$root/build-fuzz/fuzz/${1}_fuzz seeds=$root/fuzz/seeds/$1 corpus=$root/build-fuzz/corpus/$1
    mkdir -p "$corpus"
    local extra=() options=()
    if [[ $target == dropfile_* && -d ../shared/dropfiles ]]; then extra=("$(cd ../shared/dropfiles && pwd)"); fi
    # Whole calls take the menus' keys and the events from a dictionary, and grow long
    # enough for a whole turn and more.
    case $target in
        call | operator) options=(-dict="$root/fuzz/dictionaries/call.dict" -max_len=4096 -len_control=10) ;;
        dropfile_*) options=(-dict="$root/fuzz/dictionaries/dropfile.dict" -max_len=2048) ;;
        sysop) options=(-max_len=1024) ;;
    esac
    # Standard output and error of the door closed: the fuzzer keeps its own, and the
    # sanitizers' reports go there.
    if nice -n 10 "$binary" "$corpus" "$seeds" "${extra[@]}" "${options[@]}" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        >"$findings/$target.log" 2>&1; then
        echo "$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$findings/$target.log" | grep -o '[0-9]*$') runs, clean"
    else
        echo "$target: FAILED, see $findings/$target.log"
        grep -E 'fuzz check failed|ERROR: |SUMMARY' "$findings/$target.log" | head -5
        touch "$findings/$target.failed"
    fi
}

for target in "${targets[@]}"; do
    while [ "$(jobs -pr | wc -l)" -ge 2 ]; do wait -n || true; done
    run "$target" &
done
wait
if ls "$findings"/*.failed >/dev/null 2>&1; then
    echo "fuzzing found a fault"
    exit 1
fi
echo "every fuzz target ran clean for ${seconds} s"
