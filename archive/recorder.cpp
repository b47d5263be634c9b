#include "archive/recorder.h"

#include "archive/archive.h"
#include "archive/host_log.h"
#include "archive/sqlite_api.h"
#include "archive/writer_turn.h"
#include "plugin/guard.h"
#include "plugin/plugin_state.h"
#include "plugin/texts.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// The host may leave a text pointer null; such a text is stored and logged
// as the empty text.
const wchar_t* textOrEmpty(const wchar_t* text) { return text ? text : texts::empty; }

// Changes that found the archive busy, oldest first, each to be stored
// before the next change. Taken out whole by the writer whose turn it is
// and put back, in front of any kept meanwhile, if the archive is still
// busy; the lock is held only for that, never for a host call or SQLite.
SRWLOCK keptLock = SRWLOCK_INIT;
std::deque<ArchiveRow> keptChanges;   // under keptLock

// Holds an SRWLOCK for one scope.
struct ExclusiveLock {
    explicit ExclusiveLock(SRWLOCK& lock) : lock(lock) { AcquireSRWLockExclusive(&lock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    SRWLOCK& lock;
};

// What a writer logs once its turn is over, in order: no host call is made
// while it holds the turn.
struct DroppedChange {
    int32_t statusCode;
    std::wstring description;
};
struct WriterLog {
    std::vector<ArchiveFailure> failures;
    std::vector<DroppedChange> dropped;
};

void writeLog(const WriterLog& log)
{
    for (const ArchiveFailure& failure : log.failures)
        logArchiveFailure(failure);
    for (const DroppedChange& change : log.dropped)
        logMessage(hostFunctions, logLevel, texts::logTag, texts::logKeptChangeDropped,
                   change.statusCode, change.description.c_str());
}

void noteDropped(const ArchiveRow& row, WriterLog& log)
{
    log.dropped.push_back({row.statusCode, row.description});
}

// Drops the oldest kept changes beyond the bound. Under keptLock.
void dropBeyondBound(WriterLog& log)
{
    while (keptChanges.size() > keptChangesCapacity) {
        noteDropped(keptChanges.front(), log);
        keptChanges.pop_front();
    }
}

// A writer puts back what it took out and could not store, in front of
// what was kept meanwhile: those changes arrived later. Under keptLock.
void keepInFront(std::deque<ArchiveRow>&& waiting, WriterLog& log)
{
    for (ArchiveRow& row : keptChanges)
        waiting.push_back(std::move(row));
    keptChanges.swap(waiting);
    dropBeyondBound(log);
}

// A writer whose turn did not come keeps its change last. Under keptLock.
void keepLast(ArchiveRow&& change, WriterLog& log)
{
    keptChanges.push_back(std::move(change));
    dropBeyondBound(log);
}

// Stores the kept changes, oldest first, and then change, if any, in the
// writer's turn; whatever finds the archive busy is kept again. Rows of one
// archive go in one transaction; an archive that is busy stops the rest,
// so that no row overtakes an older one.
void storeChanges(ArchiveRow* change, ArchiveClock deadline)
{
    WriterLog log;
    {
        const WriterTurn turn(deadline);
        if (!turn.taken) {
            if (!change)
                return;
            log.failures.push_back({false, sqliteCodes::busy, texts::databaseBusy});
            const ExclusiveLock lock(keptLock);
            keepLast(std::move(*change), log);
        } else {
            std::deque<ArchiveRow> batch;
            {
                const ExclusiveLock lock(keptLock);
                batch.swap(keptChanges);
            }
            const size_t keptCount = batch.size();
            if (change)
                batch.push_back(std::move(*change));

            size_t first = 0;
            while (first < batch.size()) {
                size_t end = first + 1;
                while (end < batch.size() && batch[end].archivePath == batch[first].archivePath)
                    ++end;
                const InsertOutcome outcome = insertArchiveRows(batch, first, end, deadline);
                // A busy archive is the new change's failure only: the kept
                // ones logged theirs when they first met it.
                if (!outcome.busy || change)
                    log.failures.insert(log.failures.end(), outcome.failures.begin(),
                                        outcome.failures.end());
                if (outcome.busy)
                    break;
                for (size_t row = first; row < end && row < keptCount; ++row)
                    if (!outcome.stored[row - first])
                        noteDropped(batch[row], log);
                first = end;
            }
            batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(first));
            if (!batch.empty()) {
                const ExclusiveLock lock(keptLock);
                keepInFront(std::move(batch), log);
            }
        }
    }
    writeLog(log);
}

void recordStatusChange(const StatusChange& change)
{
    // The change's one budget for waiting starts as it arrives.
    const ArchiveClock deadline = archiveClockNow() + archiveBusyTimeoutMs;
    const ContactData* contact = change.contact;
    const wchar_t* contactId = contact ? textOrEmpty(contact->contactId) : texts::empty;
    const wchar_t* networkName = contact ? textOrEmpty(contact->networkName) : texts::empty;
    const wchar_t* description = textOrEmpty(change.description);

    logMessage(hostFunctions, logLevel, texts::logTag, texts::logStatusChange, change.statusCode,
               description);
    const ArchivePath path = archiveDatabasePath();
    if (!path.valid) {
        logArchiveFailure({true, sqliteCodes::cantOpen, {}});
        return;
    }
    ArchiveRow row;
    row.archivePath = path.text;
    row.contactId = contactId;
    row.networkName = networkName;
    row.networkSid = contact ? contact->networkSid : 0;
    row.statusCode = change.statusCode;
    row.description = description;
    row.changeDate = change.time;
    storeChanges(&row, deadline);
}

}  // namespace

intptr_t onProtocolEvent(WPARAM wParam, LPARAM lParam, LPARAM /*ownerData*/)
{
    return guarded([&] {
        const auto* event = reinterpret_cast<const ProtocolEvent*>(wParam);
        if (!event || event->eventType != protocolEvents::contactType ||
            event->eventSubtype != protocolEvents::statusChangeSubtype)
            return 0;
        const auto* change = reinterpret_cast<const StatusChange*>(lParam);
        if (change)
            recordStatusChange(*change);
        return 0;
    });
}

void storeKeptChanges()
{
    guarded([] {
        {
            const ExclusiveLock lock(keptLock);
            if (keptChanges.empty())
                return 0;
        }
        storeChanges(nullptr, archiveClockNow() + archiveBusyTimeoutMs);
        size_t notStored = 0;
        {
            const ExclusiveLock lock(keptLock);
            notStored = keptChanges.size();
            std::deque<ArchiveRow>().swap(keptChanges);
        }
        if (notStored > 0)
            logMessage(hostFunctions, logLevel, texts::logTag, texts::logChangesNotStored,
                       static_cast<int32_t>(notStored));
        return 0;
    });
}
