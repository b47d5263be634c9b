#include "archive/recorder.h"

#include "archive/archive.h"
#include "archive/host_log.h"
#include "archive/sqlite_api.h"
#include "archive/writer_turn.h"
#include "plugin/guard.h"
#include "plugin/plugin_state.h"
#include "plugin/texts.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The host may leave a text pointer null; such a text is stored and logged
// as the empty text.
const wchar_t* textOrEmpty(const wchar_t* text) { return text ? text : texts::empty; }

// Changes that found the archive busy, in the order they arrived (by
// sequence), each to be stored before the next change of its archive.
// Those of one archive are taken out by the writer whose turn it is and
// put back, in their places among any kept meanwhile, if the archive is
// still busy; the lock is held only for that, never for a host call or
// SQLite.
SRWLOCK keptLock = SRWLOCK_INIT;
std::deque<ChangeForArchive> keptChanges;   // under keptLock
size_t keptText = 0;                  // bytes of keptChanges' texts, under keptLock
// The archives of keptChanges, each with how many of them are its; under
// keptLock. There are few: the profiles the host went through.
struct KeptArchive {
    std::wstring path;
    size_t changes;
};
std::vector<KeptArchive> keptArchives;

// The calls of the host's inside onProtocolEvent.
SRWLOCK callsLock = SRWLOCK_INIT;
CONDITION_VARIABLE lastCallLeft = CONDITION_VARIABLE_INIT;
size_t callsInFlight = 0;   // under callsLock

// Holds an SRWLOCK for one scope.
struct ExclusiveLock {
    explicit ExclusiveLock(SRWLOCK& lock) : lock(lock) { AcquireSRWLockExclusive(&lock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    SRWLOCK& lock;
};

// Counts one call of the host's for its scope.
struct CallInFlight {
    CallInFlight()
    {
        const ExclusiveLock lock(callsLock);
        ++callsInFlight;
    }
    ~CallInFlight()
    {
        bool last = false;
        {
            const ExclusiveLock lock(callsLock);
            last = --callsInFlight == 0;
        }
        if (last)
            WakeAllConditionVariable(&lastCallLeft);
    }
    CallInFlight(const CallInFlight&) = delete;
    CallInFlight& operator=(const CallInFlight&) = delete;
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

void noteDropped(const ChangeForArchive& row, WriterLog& log)
{
    log.dropped.push_back({row.statusCode, row.description});
}

size_t textBytes(const ChangeForArchive& row)
{
    return (row.archivePath.size() + row.contactId.size() + row.networkName.size() +
            row.description.size()) *
           sizeof(wchar_t);
}

bool arrivedBefore(const ChangeForArchive& first, const ChangeForArchive& second)
{
    return first.sequence < second.sequence;
}

// Forgets one kept change of archivePath in keptArchives. Under keptLock.
void forgetKeptOf(const std::wstring& archivePath, size_t changes)
{
    for (auto archive = keptArchives.begin(); archive != keptArchives.end(); ++archive) {
        if (archive->path == archivePath) {
            archive->changes -= std::min(changes, archive->changes);
            if (archive->changes == 0)
                keptArchives.erase(archive);
            return;
        }
    }
}

// Drops the oldest kept changes beyond either bound. Under keptLock.
void dropBeyondBounds(WriterLog& log)
{
    while (!keptChanges.empty() &&
           (keptChanges.size() > keptChangesCapacity || keptText > keptTextCapacity)) {
        const ChangeForArchive& oldest = keptChanges.front();
        noteDropped(oldest, log);
        keptText -= textBytes(oldest);
        forgetKeptOf(oldest.archivePath, 1);
        keptChanges.pop_front();
    }
}

// Keeps rows of archivePath (in the order they arrived), each in its place
// among those kept already. Takes the lock.
void keepRows(const std::wstring& archivePath, std::deque<ChangeForArchive>&& rows, WriterLog& log)
{
    const ExclusiveLock lock(keptLock);
    auto archive = std::find_if(keptArchives.begin(), keptArchives.end(),
                                [&](const KeptArchive& kept) { return kept.path == archivePath; });
    if (archive == keptArchives.end())
        archive = keptArchives.insert(keptArchives.end(), {archivePath, 0});
    archive->changes += rows.size();
    for (const ChangeForArchive& row : rows)
        keptText += textBytes(row);
    if (keptChanges.empty()) {
        keptChanges.swap(rows);
    } else if (!arrivedBefore(rows.front(), keptChanges.back())) {
        // All of them arrived after those kept: the usual case.
        for (ChangeForArchive& row : rows)
            keptChanges.push_back(std::move(row));
    } else {
        std::deque<ChangeForArchive> merged;
        std::merge(std::make_move_iterator(keptChanges.begin()),
                   std::make_move_iterator(keptChanges.end()),
                   std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
                   std::back_inserter(merged), arrivedBefore);
        keptChanges.swap(merged);
    }
    dropBeyondBounds(log);
}

// Takes the changes of archivePath out of those kept, oldest first.
std::deque<ChangeForArchive> takeKept(const std::wstring& archivePath)
{
    std::deque<ChangeForArchive> taken;
    const ExclusiveLock lock(keptLock);
    if (keptArchives.size() == 1 && keptArchives.front().path == archivePath) {
        keptArchives.clear();
        taken.swap(keptChanges);
        keptText = 0;
        return taken;
    }
    forgetKeptOf(archivePath, keptChanges.size());
    std::deque<ChangeForArchive> others;
    for (ChangeForArchive& row : keptChanges) {
        if (row.archivePath == archivePath) {
            keptText -= textBytes(row);
            taken.push_back(std::move(row));
        } else {
            others.push_back(std::move(row));
        }
    }
    keptChanges.swap(others);
    return taken;
}

// In the turn of archivePath's writer: stores the changes of that archive
// kept from earlier, oldest first, with change (of that archive), if any,
// in its place among them. Whatever finds the archive busy is kept again;
// a kept change that the archive refuses is dropped with its line. The
// path is a copy of its own: the rows, change's too, move.
void storeArchive(const std::wstring archivePath, ChangeForArchive* change, ArchiveClock deadline,
                  WriterLog& log)
{
    std::deque<ChangeForArchive> batch = takeKept(archivePath);
    size_t own = batch.size();
    if (change) {
        const auto place = std::upper_bound(batch.begin(), batch.end(), *change, arrivedBefore);
        own = static_cast<size_t>(place - batch.begin());
        batch.insert(place, std::move(*change));
    }
    if (batch.empty())
        return;

    const InsertOutcome outcome = insertArchiveRows(batch, 0, batch.size(), deadline);
    log.failures.insert(log.failures.end(), outcome.failures.begin(), outcome.failures.end());
    // A busy archive is the new change's failure only: the kept ones
    // logged theirs when they first met it.
    if (outcome.busy && change)
        log.failures.push_back(outcome.busyFailure);
    std::deque<ChangeForArchive> again;
    if (outcome.busy && std::none_of(outcome.refused.begin(), outcome.refused.end(),
                                     [](char refused) { return refused; })) {
        again.swap(batch);
    }
    for (size_t row = 0; row < batch.size(); ++row) {
        if (outcome.stored[row])
            continue;
        if (outcome.busy && !outcome.refused[row])
            again.push_back(std::move(batch[row]));
        else if (row != own)
            noteDropped(batch[row], log);
    }
    if (!again.empty())
        keepRows(archivePath, std::move(again), log);
}

// Stores the kept changes of every archive but except (null: of every
// archive), archive by archive. Without wait, an archive whose writers
// wait for their turn is left to them.
void storeOtherArchives(const wchar_t* except, ArchiveClock deadline, bool wait, WriterLog& log)
{
    std::vector<std::wstring> tried;
    if (except)
        tried.emplace_back(except);
    for (;;) {
        std::wstring next;
        {
            const ExclusiveLock lock(keptLock);
            for (const KeptArchive& archive : keptArchives) {
                if (std::find(tried.begin(), tried.end(), archive.path) == tried.end()) {
                    next = archive.path;
                    break;
                }
            }
        }
        if (next.empty())
            return;
        tried.push_back(next);
        const WriterTurn turn(next.c_str(), wait ? deadline : archiveClockNow());
        if (turn.taken)
            storeArchive(next, nullptr, deadline, log);
    }
}

// Stores change in its archive's writer's turn, after the changes of that
// archive kept from earlier, and then, where no writer waits for them,
// those kept for other archives. A change whose turn does not come by
// deadline is kept, still in the line, so that no change after it is
// stored first.
void storeChange(const wchar_t* archivePath, ChangeForArchive& change, ArchiveClock deadline)
{
    WriterLog log;
    {
        const WriterTurn turn(archivePath, deadline);
        change.sequence = turn.sequence;
        if (turn.taken) {
            storeArchive(change.archivePath, &change, deadline, log);
        } else {
            log.failures.push_back({false, sqliteCodes::busy, texts::databaseBusy});
            std::deque<ChangeForArchive> rows;
            rows.push_back(std::move(change));
            keepRows(archivePath, std::move(rows), log);
        }
    }
    storeOtherArchives(archivePath, deadline, false, log);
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
    ChangeForArchive row;
    row.archivePath = path.text;
    row.contactId = contactId;
    row.networkName = networkName;
    row.networkSid = contact ? contact->networkSid : 0;
    row.statusCode = change.statusCode;
    row.description = description;
    row.changeDate = change.time;
    storeChange(path.text, row, deadline);
}

}  // namespace

intptr_t onProtocolEvent(WPARAM wParam, LPARAM lParam, LPARAM /*ownerData*/)
{
    const CallInFlight call;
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

void waitForCallsInFlight()
{
    const ExclusiveLock lock(callsLock);
    while (callsInFlight > 0)
        SleepConditionVariableSRW(&lastCallLeft, &callsLock, INFINITE, 0);
}

void storeKeptChanges()
{
    guarded([] {
        {
            const ExclusiveLock lock(keptLock);
            if (keptChanges.empty())
                return 0;
        }
        // One budget for the whole attempt, however many archives wait.
        WriterLog log;
        storeOtherArchives(nullptr, archiveClockNow() + archiveBusyTimeoutMs, true, log);
        writeLog(log);
        size_t notStored = 0;
        {
            const ExclusiveLock lock(keptLock);
            notStored = keptChanges.size();
            std::deque<ChangeForArchive>().swap(keptChanges);
            std::vector<KeptArchive>().swap(keptArchives);
            keptText = 0;
        }
        if (notStored > 0)
            logMessage(hostFunctions, logLevel, texts::logTag, texts::logChangesNotStored,
                       static_cast<int32_t>(notStored));
        return 0;
    });
}
