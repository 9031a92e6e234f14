#!/usr/bin/env bash
# Builds the picture-loading fuzz target with clang and libFuzzer in its own
# folder (build-fuzz/, or $FUZZ_BUILD_DIR) and runs it for a bounded time,
# starting from the seeds in fuzz/corpus/ and keeping what it finds in
# fuzz-corpus/. Exits non-zero on a crash, a leak, a timeout or running out of
# memory; the input that did it is left in build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh [extra libFuzzer options]   ($FUZZ_SECONDS, default 120)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh clang libclang-rt-14-dev

build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-120}
compiler=$(command -v clang++-14 || command -v clang++)

# Every library is instrumented for coverage and the sanitizers; the target
# itself adds the libFuzzer driver.
cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DGLOMERON_FUZZ=ON -DGLOMERON_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" --target picture_fuzz --parallel 2

mkdir -p fuzz-corpus "$build_dir/artifacts"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

"$build_dir/fuzz/picture_fuzz" fuzz-corpus fuzz/corpus \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -detect_leaks=1 \
    -max_len=65536 -dict=fuzz/picture.dict -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/" "$@"
