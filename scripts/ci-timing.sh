#!/usr/bin/env bash
# Measures a cold run of the test command as CI makes it on a small machine: a fresh clone of
# a commit, an empty compiler cache, `bash .ci/run` on two cores. Prints the phases and the
# CPU time, and keeps the output, the ninja logs and CTest's per-test times in the work folder.
#
#   scripts/ci-timing.sh [commit] [work-folder]
#
# commit defaults to HEAD of this checkout; the work folder to a new one under /tmp. Set
# VAROLIS_TIMING_CPUS to measure on other cores (default 0,1) and VAROLIS_TIMING_KEEP=1 to
# keep the clone and its build folders.
set -euo pipefail
cd "$(dirname "$0")/.."

commit=$(git rev-parse "${1:-HEAD}")
work=${2:-$(mktemp -d /tmp/ci-timing.XXXXXX)}
cpus=${VAROLIS_TIMING_CPUS:-0,1}
mkdir -p "$work"
clone=$work/varolis
rm -rf "$clone" "$work/ccache"

git clone -q --no-checkout "$(git rev-parse --path-format=absolute --git-common-dir)" "$clone"
git -C "$clone" checkout -q "$commit"

# Nothing from this machine's cache, and only as many jobs as the cores given.
export CCACHE_DIR=$work/ccache
unset CCACHE_BASEDIR CCACHE_NOHASHDIR VAROLIS_JOBS VAROLIS_TEST_BUILD_DIR VAROLIS_TSAN_BUILD_DIR
export CI=true

echo "Measuring $commit on cores $cpus in $work"
set +e
(cd "$clone" && /usr/bin/time -o "$work/time.txt" -f '%e %U %S' taskset -c "$cpus" bash .ci/run </dev/null 2>&1) |
  perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.2f %s", time, $_' >"$work/output.log"
status=${PIPESTATUS[0]}
set -e

cp "$clone/build-test/.ninja_log" "$work/ninja-test.log" 2>/dev/null || true
cp "$clone/build-tsan/.ninja_log" "$work/ninja-tsan.log" 2>/dev/null || true
cp "$clone/build-test/Testing/Temporary/CTestCostData.txt" "$work/ctest-test.txt" 2>/dev/null || true
cp "$clone/build-tsan/Testing/Temporary/CTestCostData.txt" "$work/ctest-tsan.txt" 2>/dev/null || true
if [ "${VAROLIS_TIMING_KEEP:-0}" != 1 ]; then rm -rf "$clone" "$work/ccache"; fi

# Phase ends, in the order the test command passes them; a phase ends where the next begins.
perl -e '
  my @marks = (
    ["setup and ASan configure", qr{Build files have been written to: .*/build-test$}],
    ["ASan build",               qr{^Test project .*/build-test$}],
    ["ASan tests",               qr{Total Test time}],
    ["TSan configure",           qr{Build files have been written to: .*/build-tsan$}],
    ["TSan build",               qr{^Test project .*/build-tsan$}],
    ["TSan tests",               qr{Total Test time}],
  );
  my ($start, $last, $i) = (undef, undef, 0);
  while (<>) {
    my ($t, $text) = /^(\S+) (.*)$/ or next;
    $start //= $t;
    $last = $t;
    next unless $i < @marks && $text =~ $marks[$i][1];
    my $prev = $i ? $marks[$i - 1][2] : $start;
    $marks[$i][2] = $t;
    printf "%-26s %7.1f min\n", $marks[$i][0], ($t - $prev) / 60;
    $i++;
  }
  printf "%-26s %7.1f min (%s)\n", "total", ($last - $start) / 60,
    $i == @marks ? "all phases" : "stopped in: " . ($marks[$i][0] // "after the last phase");
' "$work/output.log"
read -r wall user sys <"$work/time.txt" || true
if [ -n "${user:-}" ]; then
  awk -v u="$user" -v s="$sys" 'BEGIN { printf "%-26s %7.1f min (user %.1f, system %.1f)\n", "CPU time", (u + s) / 60, u / 60, s / 60 }'
fi
grep -E 'tests passed|Total Test time' "$work/output.log" | cut -d' ' -f2- || true
echo "exit status $status; output, ninja logs and test times in $work"
exit "$status"
