#!/usr/bin/env bash
# A bounded run of the key reader's fuzzer from the committed seeds; what
# it finds goes to a scratch directory, so the seeds stay as committed.
#
# usage: run_key_reader_fuzzer.sh FUZZER SEED_DIR WORK_DIR SECONDS
set -euo pipefail
FUZZER=$1
SEEDS=$2
WORK=$3
SECONDS_TO_RUN=$4

rm -rf "$WORK"
mkdir -p "$WORK/found"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
exec "$FUZZER" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$WORK/" "$WORK/found" "$SEEDS"
