#!/usr/bin/env bash
# Whether the fuzzers catch faults that matter: plants each fault of the list below, one
# at a time, in a scratch copy of the tree (build-mutants/tree, built in
# build-mutants/build), runs the targets that read what the fault touches for at most the
# given seconds (180 if none) from their seeds, two at a time, and prints each fault
# caught (with the target and how long it took) or missed, then "caught K of N" as its
# last line. A catch counts only when the input that caught it runs clean on the tree
# without the fault; one that fails there too is a fault of the tree, and is named. The
# tree itself is never changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-180}
./scripts/install-deps.sh
work=$root/build-mutants
tree=$work/tree
build=$work/build
mkdir -p "$tree"
# The tree as it is now, uncommitted changes included; every file dated now, so that
# nothing built from a fault of an earlier run passes for up to date.
git ls-files -z | tar --null -T - -cf - | tar -xmf - -C "$tree"
cmake -S "$tree" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORELL_FUZZ=ON \
    >/dev/null

# name|file|the text as it is|the text with the fault|targets
mutants=(
"a join that takes the stake twice|src/game/game_changes.cpp|WriteCallerPoints(change, -int64_t{joined.Wager});|WriteCallerPoints(change, -2 * int64_t{joined.Wager});|call operator"
"a leave that refunds without deleting|src/game/game_changes.cpp|        DeleteGame(change, slot);
        // The stake the game holds now|        // The stake the game holds now|call operator"
"a result paid to the wrong player|src/records/game_results.cpp|const bool firstWon = result.WinningSide == 1;|const bool firstWon = result.WinningSide == 2;|call operator"
"an undo that forgets to give back the points|src/records/data_change.cpp|case UndoStep::Action::WriteAt: return WriteRecordAt(undo.Path, undo.Offset, undo.Bytes);|case UndoStep::Action::WriteAt: return true;|call sysop"
"a game file written in place instead of whole|src/records/game_files.cpp|if (!ReplaceFile(file.Path, PackGame(game), ReplaceMode::Any)) {|if (!WriteRecordAt(file.Path, 0, PackGame(game))) {|call sysop"
"a lock released before the last write|src/game/game_changes.cpp|        CreateGameFile(change, slot, game);
|        CreateGameFile(change, slot, game);
        ReleaseDataLock();
        change.Locked = false;
|call operator"
"a telnet decoder that drops the byte after IAC IAC|src/platform/telnet.cpp|        out[produced++] = TelnetIac;
        return TelnetState::Data;|        out[produced++] = TelnetIac;
        return TelnetState::Option;|telnet call"
"a drop-file reader that reads one line too few|src/door/dropfiles.cpp|if (!ReadFields(path, 19, lines)) return false;|if (!ReadFields(path, 18, lines)) return false;|dropfile_doorsys call"
"a maintenance that ages a game twice|src/records/maintenance.cpp|            ++game.IdleDays;|            game.IdleDays += 2;|call sysop"
"a removal by the sysop that gives back the stake after its doubles|src/sysop/data.cpp|return game.Wager / (game.CubeValue == 0 ? 1 : game.CubeValue);|return game.Wager;|sysop"
)

# The targets without any fault, to try each catch on.
pristine=$work/pristine
all_targets=(call operator telnet dropfile_doorsys sysop)
cmake --build "$build" -j 2 --target "${all_targets[@]/%/_fuzz}" >"$work/build.log" 2>&1
rm -rf "$pristine" && mkdir -p "$pristine"
for target in "${all_targets[@]}"; do cp "$build/fuzz/${target}_fuzz" "$pristine/"; done

# Puts the fault in place of the text in the copy; false when the text is not there (the
# list no longer fits the code).
plant() {
    python3 - "$tree/$1" "$2" "$3" <<'EOF'
import sys
path, old, new = sys.argv[1:4]
text = open(path).read()
if text.count(old) != 1:
    sys.exit(1)
open(path, "w").write(text.replace(old, new))
EOF
}

# Runs the targets at once, at most the seconds each; the first that finds a fault stops
# the others. Prints "target seconds" of the catch, or nothing.
hunt() {
    local started=$SECONDS pids=() names=() logs=$work/logs
    rm -rf "$logs" && mkdir -p "$logs"
    for target in "$@"; do
        local corpus=$work/corpus/$target
        rm -rf "$corpus" && mkdir -p "$corpus"
        local options=()
        case $target in
            call | operator) options=(-dict="$root/fuzz/dictionaries/call.dict" -max_len=4096 -len_control=10) ;;
            dropfile_*) options=(-dict="$root/fuzz/dictionaries/dropfile.dict" -max_len=2048) ;;
            sysop) options=(-max_len=1024) ;;
        esac
        nice -n 10 "$build/fuzz/${target}_fuzz" "$corpus" "$root/fuzz/seeds/$target" "${options[@]}" \
            -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -close_fd_mask=3 \
            -artifact_prefix="$logs/$target-" >"$logs/$target.log" 2>&1 &
        pids+=($!)
        names+=("$target")
    done
    local caught=""
    while [ ${#pids[@]} -gt 0 ]; do
        local done_pid="" status=0
        wait -n -p done_pid "${pids[@]}" || status=$?
        for i in "${!pids[@]}"; do
            if [ "${pids[$i]}" = "$done_pid" ]; then
                [ $status -ne 0 ] && [ -z "$caught" ] && caught="${names[$i]} $((SECONDS - started))"
                unset 'pids[i]' 'names[i]'
            fi
        done
        pids=("${pids[@]}") names=("${names[@]}")
        if [ -n "$caught" ]; then
            for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
            for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
            break
        fi
    done
    echo "$caught"
}

caught=0
for mutant in "${mutants[@]}"; do
    IFS='|' read -r -d '' name file old new targets <<<"$mutant" || true
    targets=${targets%$'\n'}
    cp "$tree/$file" "$work/unchanged"
    if ! plant "$file" "$old" "$new"; then
        echo "not planted: $name ($file no longer holds the text)"
        continue
    fi
    read -ra list <<<"$targets"
    cmake --build "$build" -j 2 --target "${list[@]/%/_fuzz}" >"$work/build.log" 2>&1 || {
        echo "not built: $name (see $work/build.log)"
        cp "$work/unchanged" "$tree/$file"
        continue
    }
    result=$(hunt "${list[@]}")
    cp "$work/unchanged" "$tree/$file"
    if [ -n "$result" ]; then
        catcher=${result% *}
        artifact=$(ls "$work/logs/$catcher-"* 2>/dev/null | head -1)
        if [ -n "$artifact" ] && ! "$pristine/${catcher}_fuzz" "$artifact" >"$work/logs/pristine.log" 2>&1; then
            echo "not counted: $name ($artifact fails without the fault too: a finding in the tree)"
            continue
        fi
    fi
    if [ -n "$result" ]; then
        caught=$((caught + 1))
        echo "caught: $name (${result% *} in ${result##* } s)"
    else
        echo "missed: $name"
    fi
done
echo "caught $caught of ${#mutants[@]}"
