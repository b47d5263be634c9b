#!/usr/bin/env bash
# trail over WAL archives in a folder it cannot write, as a backup on a
# CD or in another user's profile is: each read whole as far as SQLite can
# without making a file beside it (a -wal without its -shm is read
# without its changes, and trail says so), none refused.
#
# Under Wine the Windows program's files are opened by the wineserver, a
# process of root's, which Unix permissions do not stop; a read-only mount
# does. So the folder is bind-mounted read-only in a mount namespace of
# this test's own, and trail runs there under a wineserver of its own
# (the prefix overlaid, so that it writes nothing into the tests' prefix).
# The namespace, its mounts and that wineserver end with the test, however
# it ends: no mount is left behind. Where the machine allows no mount
# namespace (no root, a sandbox without CAP_SYS_ADMIN), the test says so
# and is skipped.
#
#   wal_read_only_folder.sh WINE_RUN PREFIX FIXTURE TRAIL SCRATCH
#
# FIXTURE is trail_command_tests.exe, which writes the archives with
# --write-wal-archives FOLDER.
set -euo pipefail

wine_run=$1
prefix=$(realpath "$2")
fixture=$3
trail=$4
scratch=$5

skip() {
    echo "trail_wal_read_only_folder: skipped: $1"
    exit 0
}
rm -rf "$scratch"
mkdir -p "$scratch/archives" "$scratch/upper" "$scratch/work" "$scratch/results" "$scratch/probe"
command -v unshare >/dev/null || skip "no unshare on this machine"
unshare -m --propagation private env SCRATCH="$scratch" sh -c '
    mount -t overlay overlay \
        -o "lowerdir=$SCRATCH/probe,upperdir=$SCRATCH/upper,workdir=$SCRATCH/work" "$SCRATCH/probe" &&
    mount --bind "$SCRATCH/archives" "$SCRATCH/archives" &&
    mount -o remount,bind,ro "$SCRATCH/archives"' 2>/dev/null ||
    skip "this machine allows no overlay or read-only mount in a mount namespace of the test's own"
rm -rf "$scratch/upper" "$scratch/work" "$scratch/probe"
mkdir -p "$scratch/upper" "$scratch/work"
"$wine_run" "$prefix" "$fixture" --write-wal-archives "Z:$scratch/archives" \
    </dev/null >"$scratch/fixture.txt" 2>&1 ||
    { cat "$scratch/fixture.txt"; echo "the archives could not be made"; exit 1; }
listing() { (cd "$scratch/archives" && find . -type f -printf '%p %s\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(listing)

# In the namespace: the prefix overlaid, the archives read-only, trail
# under a wineserver started there; "wineserver -k" ends it, and with it
# the namespace (a wineserver that is not persistent ends by itself
# moments after its last program anyway).
unshare -m --propagation private env \
    PREFIX="$prefix" SCRATCH="$scratch" TRAIL="$trail" bash -c '
    set -eu
    mount -t overlay overlay \
        -o "lowerdir=$PREFIX,upperdir=$SCRATCH/upper,workdir=$SCRATCH/work" "$PREFIX"
    mount --bind "$SCRATCH/archives" "$SCRATCH/archives"
    mount -o remount,bind,ro "$SCRATCH/archives"
    if touch "$SCRATCH/archives/probe" 2>/dev/null; then
        echo "the folder can be written all the same" >"$SCRATCH/results/mount"
        exit 0
    fi
    export WINEPREFIX=$PREFIX WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all,err+module,err+seh} \
        WINEDLLOVERRIDES="mscoree=;mshtml="
    for case in both log-only neither; do
        set +e
        wine "$TRAIL" --archive "Z:$SCRATCH/archives/$case/database.sq3" export --format ndjson \
            </dev/null >"$SCRATCH/results/$case.out" 2>"$SCRATCH/results/$case.err"
        echo $? >"$SCRATCH/results/$case.rc"
        set -e
    done
    wineserver -k 2>/dev/null || true
'
if [ -e "$scratch/results/mount" ]; then
    cat "$scratch/results/mount"
    exit 1
fi
if grep -q " $scratch/" /proc/self/mountinfo; then
    echo "a mount of the test is left: $(grep " $scratch/" /proc/self/mountinfo)"
    exit 1
fi

failed=0
check() {   # case, expected descriptions (one line), expected start of the error line or ""
    local case=$1 descriptions=$2 note=$3
    local rc out err
    rc=$(cat "$scratch/results/$case.rc")
    out=$(grep -o '"description":"[^"]*"' "$scratch/results/$case.out" | sed 's/.*:"//; s/"$//' | paste -sd, || true)
    err=$(cat "$scratch/results/$case.err")
    if [ "$rc" != 0 ]; then
        echo "$case: exit code $rc: $err"; failed=1; return
    fi
    if [ "$out" != "$descriptions" ]; then
        echo "$case: read $out, expected $descriptions"; failed=1
    fi
    if [ -z "$note" ] && [ -n "$err" ]; then
        echo "$case: said $err"; failed=1
    elif [ -n "$note" ] && [[ "$err" != *"$note"* ]]; then
        echo "$case: said \"$err\", expected \"$note\""; failed=1
    fi
    echo "$case: read $out${err:+; said: $err}"
}
# Both files: the -shm opened read-only, no writer to keep it, so SQLite
# reads the -wal into memory of its own: every change.
check both "w bazie 1,w bazie 2,w dzienniku" ""
check log-only "w bazie 1,w bazie 2" "-wal may hold changes that are not shown"
check neither "w bazie 1,w bazie 2,w dzienniku" ""
if [ "$(listing)" != "$before" ]; then
    echo "the archives' folder changed:"; diff <(echo "$before") <(listing) || true; failed=1
fi
rm -rf "$scratch/upper" "$scratch/work"
exit $failed
