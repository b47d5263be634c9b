#include "archive/writer_turn.h"

#include <windows.h>

#include <cwchar>

namespace {

// Both initialised statically: no kernel object, nothing to release when
// the host unloads the plug-in.
SRWLOCK lineLock = SRWLOCK_INIT;
CONDITION_VARIABLE writerLeft = CONDITION_VARIABLE_INIT;
// The writers in the order they arrived; under lineLock.
WriterTurn* firstInLine = nullptr;
WriterTurn* lastInLine = nullptr;
uint64_t lastSequence = 0;

// Whether no writer of place's archive is in the line before it. Under
// lineLock.
bool firstOfItsArchive(const WriterTurn& place)
{
    for (const WriterTurn* other = firstInLine; other != &place; other = other->next)
        if (std::wcscmp(other->archivePath, place.archivePath) == 0)
            return false;
    return true;
}

}  // namespace

ArchiveClock archiveClockNow() { return GetTickCount64(); }

int millisecondsUntil(ArchiveClock deadline)
{
    const ArchiveClock now = archiveClockNow();
    return deadline > now ? static_cast<int>(deadline - now) : 0;
}

WriterTurn::WriterTurn(const wchar_t* archivePath, ArchiveClock deadline)
    : archivePath(archivePath)
{
    AcquireSRWLockExclusive(&lineLock);
    sequence = ++lastSequence;
    if (lastInLine)
        lastInLine->next = this;
    else
        firstInLine = this;
    lastInLine = this;
    // Every waiter wakes when a writer leaves and looks again; the next of
    // each archive takes its turn, the others go back to waiting for what
    // is left of theirs. At the deadline the turn is taken if it is free.
    for (;;) {
        taken = firstOfItsArchive(*this);
        const int left = millisecondsUntil(deadline);
        if (taken || left == 0)
            break;
        SleepConditionVariableSRW(&writerLeft, &lineLock, static_cast<DWORD>(left), 0);
    }
    ReleaseSRWLockExclusive(&lineLock);
}

WriterTurn::~WriterTurn()
{
    AcquireSRWLockExclusive(&lineLock);
    WriterTurn* before = nullptr;
    for (WriterTurn* other = firstInLine; other != this; other = other->next)
        before = other;
    (before ? before->next : firstInLine) = next;
    if (lastInLine == this)
        lastInLine = before;
    ReleaseSRWLockExclusive(&lineLock);
    WakeAllConditionVariable(&writerLeft);
}
