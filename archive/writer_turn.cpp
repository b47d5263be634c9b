#include "archive/writer_turn.h"

#include <windows.h>

namespace {

// Both initialised statically: no kernel object, nothing to release when
// the host unloads the plug-in.
SRWLOCK turnLock = SRWLOCK_INIT;
CONDITION_VARIABLE turnEnded = CONDITION_VARIABLE_INIT;
bool turnTaken = false;   // under turnLock

}  // namespace

ArchiveClock archiveClockNow() { return GetTickCount64(); }

int millisecondsUntil(ArchiveClock deadline)
{
    const ArchiveClock now = archiveClockNow();
    return deadline > now ? static_cast<int>(deadline - now) : 0;
}

bool takeWriterTurn(ArchiveClock deadline)
{
    AcquireSRWLockExclusive(&turnLock);
    // Every waiter wakes when a turn ends and looks again; one of them
    // takes it, the others go back to waiting for what is left of theirs.
    bool expired = false;
    while (turnTaken && !expired) {
        const int left = millisecondsUntil(deadline);
        expired = left == 0;
        if (!expired)
            SleepConditionVariableSRW(&turnEnded, &turnLock, static_cast<DWORD>(left), 0);
    }
    const bool taken = !turnTaken;
    if (taken)
        turnTaken = true;
    ReleaseSRWLockExclusive(&turnLock);
    return taken;
}

void endWriterTurn()
{
    AcquireSRWLockExclusive(&turnLock);
    turnTaken = false;
    ReleaseSRWLockExclusive(&turnLock);
    WakeAllConditionVariable(&turnEnded);
}
