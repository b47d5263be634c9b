// The plug-in's writers of an archive take turns within the host's
// process. SQLite's busy handler alone lets writers of one process starve
// each other out of the file's lock; with turns, each writer meets only
// the host's own connections there. Turns are for one archive: a writer of
// another profile's archive never waits behind them. Writers of one archive
// take their turns in the order they arrived, and a writer waits for its
// turn until its deadline and no longer, so a queue of writers behind a
// long foreign lock does not add their waits up. Readers take no turn.
#pragma once

#include <cstdint>

// A deadline or a moment, in milliseconds of GetTickCount64.
using ArchiveClock = uint64_t;
ArchiveClock archiveClockNow();
// What is left until deadline, 0 once it has passed.
int millisecondsUntil(ArchiveClock deadline);

// One writer's place in the line of the plug-in's writers, from its
// arrival until it leaves, on the writer's own stack: the line needs no
// memory of its own. sequence numbers the arrivals of all writers, of
// every archive, from 1.
//
// A writer arrives and waits until every writer of its archive that
// arrived before it has left, or until deadline, whichever comes first;
// taken says which. A writer whose turn did not come stays in the line
// until it leaves, so that no writer after it begins before it has kept
// its change. Leaving gives the turn to the next writer of the archive.
// archivePath must outlive the place.
struct WriterTurn {
    WriterTurn(const wchar_t* archivePath, ArchiveClock deadline);
    ~WriterTurn();
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

    const wchar_t* const archivePath;
    uint64_t sequence = 0;
    bool taken = false;
    WriterTurn* next = nullptr;   // the line's next arrival
};
