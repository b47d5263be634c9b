// The plug-in's writers of the archive take turns within the host's
// process. SQLite's busy handler alone lets writers of one process starve
// each other out of the file's lock; with turns, each writer meets only
// the host's own connections there. A writer waits for its turn until its
// deadline and no longer, so a queue of writers behind a long foreign lock
// does not add their waits up. Readers take no turn.
#pragma once

#include <cstdint>

// A deadline or a moment, in milliseconds of GetTickCount64.
using ArchiveClock = uint64_t;
ArchiveClock archiveClockNow();
// What is left until deadline, 0 once it has passed.
int millisecondsUntil(ArchiveClock deadline);

// Waits until no other writer of this process has its turn, or until
// deadline, whichever comes first. Returns true with the turn taken, to be
// given back with endWriterTurn; false when the deadline passed first.
bool takeWriterTurn(ArchiveClock deadline);
void endWriterTurn();

// Holds the writer's turn for one scope, if it came by deadline; gives it
// back on every way out of the scope.
struct WriterTurn {
    explicit WriterTurn(ArchiveClock deadline) : taken(takeWriterTurn(deadline)) {}
    ~WriterTurn()
    {
        if (taken)
            endWriterTurn();
    }
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

    const bool taken;
};
