#!/usr/bin/env bash
# scripts/wine-run when the prefix cannot be made and when a program fails:
# a setup step that fails (here wineboot, a broken one first on PATH) is
# named on stderr with its exit code and the prefix, and wine-run ends with
# that code; the prefix's lock is free at once after it (no wineserver or
# service started during setup holds it); a program's non-zero exit code
# is named on stderr and returned.
#
#   wine_run_setup_failure.sh WINE_RUN TESTS_PREFIX SCRATCH
set -euo pipefail

wine_run=$1
tests_prefix=$2
scratch=$(realpath -m "$3")
prefix=$scratch/prefix

stop() { WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1 || true; }
trap stop EXIT
stop
rm -rf "$scratch"
mkdir -p "$scratch/bin"
printf '#!/bin/sh\necho "wineboot: broken for the test" >&2\nexit 3\n' >"$scratch/bin/wineboot"
chmod +x "$scratch/bin/wineboot"

failed=0
fail() { echo "FAILED: $1"; failed=1; }

rc=0
PATH=$scratch/bin:$PATH "$wine_run" "$prefix" cmd /c exit 0 </dev/null >"$scratch/out" 2>"$scratch/err" || rc=$?
echo "-- wine-run with a broken wineboot: exit code $rc, stderr:"
cat "$scratch/err"
[ "$rc" = 3 ] || fail "wine-run ended with exit code $rc, not the step's 3"
grep -qF "the Wine prefix $prefix: the setup step \"wineboot -i (the prefix made)\" failed with exit code 3" \
    "$scratch/err" || fail "stderr does not name the step, its exit code and the prefix"
grep -qF "wineboot: broken for the test" "$scratch/err" || fail "stderr does not show the step's output"
[ ! -e "$prefix/.presence-ready-3" ] || fail "the prefix is marked ready"
if ! flock -n "$prefix.lock" true; then
    fail "the prefix's lock is still held after wine-run ended:"
    ls -l /proc/[0-9]*/fd/9 2>/dev/null | grep -F "$prefix.lock" || true
fi

rc=0
"$wine_run" "$tests_prefix" cmd /c exit 7 </dev/null >"$scratch/out" 2>"$scratch/err" || rc=$?
echo "-- a program that ends with exit code 7: exit code $rc, stderr:"
cat "$scratch/err"
[ "$rc" = 7 ] || fail "wine-run ended with exit code $rc, not the program's 7"
grep -qF "wine-run: cmd ended with exit code 7" "$scratch/err" || fail "stderr does not name the exit code"

rc=0
"$wine_run" "$tests_prefix" cmd /c exit 0 </dev/null >"$scratch/out" 2>"$scratch/err" || rc=$?
[ "$rc" = 0 ] && [ ! -s "$scratch/err" ] || fail "a program that succeeds: exit code $rc, stderr: $(cat "$scratch/err")"

stop
rm -rf "$scratch"
exit $failed
