#!/usr/bin/env bash
# Which functions of the door the fuzzers reach: builds the fuzz targets with clang's
# source-based coverage (in build-fuzz-coverage), runs each whole-call target for the
# given seconds (120 if none) from its seeds alone, and every other target over its seeds
# and what earlier fuzz runs learned (build-fuzz/corpus). Prints every function of src/
# that no target reached and that fuzz/UNREACHED does not name, one a line, then the
# functions fuzz/UNREACHED names that were not reached, and as its last line
# "N of M functions reached". The watcher (src/watch) is a program of its own, linked
# into no target, and is not counted.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-120}
./scripts/install-deps.sh
build=$root/build-fuzz-coverage
coverage=(-fprofile-instr-generate -fcoverage-mapping)
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORELL_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="${coverage[*]}" -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j 2 >/dev/null

whole=(call operator sysop)
others=(dropfile_doorsys dropfile_dorinfo dropfile_pcboard dropfile_chaintxt dropfile_door32 config records screen
    keydecoder telnet watch)
profiles=$build/profiles
rm -rf "$profiles" "$build/corpus"
mkdir -p "$profiles"

run() {
    local target=$1 binary=$build/fuzz/${1}_fuzz
    local corpus=$build/corpus/$target
    mkdir -p "$corpus"
    local inputs=("$corpus" "$root/fuzz/seeds/$target") options=(-runs=0)
    if [[ " ${whole[*]} " == *" $target "* ]]; then
        options=(-max_total_time="$seconds" -dict="$root/fuzz/dictionaries/call.dict" -max_len=4096 -len_control=10)
        [ "$target" = sysop ] && options=(-max_total_time="$seconds" -max_len=1024)
    else
        [ -d "$root/build-fuzz/corpus/$target" ] && inputs+=("$root/build-fuzz/corpus/$target")
    fi
    LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" nice -n 10 "$binary" "${inputs[@]}" "${options[@]}" \
        -timeout=30 -rss_limit_mb=2048 -close_fd_mask=3 >"$build/$target.log" 2>&1 ||
        echo "$target: stopped early, see $build/$target.log" >&2
}

for target in "${whole[@]}" "${others[@]}"; do
    while [ "$(jobs -pr | wc -l)" -ge 2 ]; do wait -n || true; done
    run "$target" &
done
wait

llvm-profdata merge -sparse "$profiles"/*.profraw -o "$build/all.profdata"
for target in "${whole[@]}" "${others[@]}"; do
    llvm-cov export -format=text -skip-expansions -instr-profile="$build/all.profdata" "$build/fuzz/${target}_fuzz" \
        "$root/src" >"$build/$target.json"
done
python3 - "$root" "$build" "${whole[@]}" "${others[@]}" <<'EOF'
import json, os, subprocess, sys

root, build, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
reached = {}
for target in targets:
    with open(os.path.join(build, target + ".json")) as f:
        data = json.load(f)
    for function in data["data"][0]["functions"]:
        files = [name for name in function["filenames"] if name.startswith(root + "/src/")]
        if not files or files[0].startswith(root + "/src/watch/"):
            continue
        key = (os.path.relpath(files[0], root), function["name"])
        reached[key] = reached.get(key, False) or function["count"] > 0

# Readable names: demangled, without the file prefix of a function of file scope.
mangled = sorted({name.split(":", 1)[-1] for _, name in reached})
demangled = subprocess.run(["llvm-cxxfilt"], input="\n".join(mangled), capture_output=True, text=True).stdout.split("\n")
readable = dict(zip(mangled, demangled))
def shown(key):
    return key[0] + ": " + readable.get(key[1].split(":", 1)[-1], key[1])

listed = {}
with open(os.path.join(root, "fuzz", "UNREACHED")) as f:
    for line in f:
        line = line.split("#", 1)[0].strip()
        if line:
            function, _, reason = line.partition("  ")
            listed[function.strip()] = reason.strip()

missed = sorted(shown(key) for key, hit in reached.items() if not hit)
for name in missed:
    if name not in listed:
        print(name)
for name in missed:
    if name in listed:
        print("listed: " + name)
print("%d of %d functions reached" % (sum(reached.values()), len(reached)))
EOF
