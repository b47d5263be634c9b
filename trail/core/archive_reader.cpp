#include "trail/core/archive_reader.h"

#include "trail/core/contacts.h"
#include "trail/core/dates.h"

#include "archive/utf16_text.h"
#include "common/civil_date.h"
#include "common/text.h"
#include "page/column_values.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <queue>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace trail {

namespace {

// ?1, ?2: the rowid range; ?3: the most rows (-1: all); ?4: the contact id
// or NULL for every contact.
constexpr char readAscending[] =
    "SELECT rowid,contact_id,contact_net,contact_net_sid,status_code,desc_text,change_date "
    "FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 AND (?4 IS NULL OR contact_id=?4) "
    "ORDER BY rowid LIMIT ?3";
constexpr char readDescending[] =
    "SELECT rowid,contact_id,contact_net,contact_net_sid,status_code,desc_text,change_date "
    "FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 AND (?4 IS NULL OR contact_id=?4) "
    "ORDER BY rowid DESC LIMIT ?3";
// The rowid ?3 rows into the range from its low or its high end: where a
// batch of one contact's rows ends, so that each statement looks at no more
// than a batch of rows however few of them are the contact's.
constexpr char batchEndAscending[] =
    "SELECT rowid FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid LIMIT 1 OFFSET ?3";
constexpr char batchEndDescending[] =
    "SELECT rowid FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid DESC LIMIT 1 "
    "OFFSET ?3";
// The rows of the rowids listed in ?1, a JSON array; ?4 as above.
constexpr char readListed[] =
    "SELECT rowid,contact_id,contact_net,contact_net_sid,status_code,desc_text,change_date "
    "FROM wtw_desc WHERE rowid IN (SELECT value FROM json_each(?1)) "
    "AND (?4 IS NULL OR contact_id=?4) ORDER BY rowid";
// The light pass: the dates alone, in batches by rowid. Two numbers a row
// are read quickly: a batch of them holds the lock no longer than one of
// whole rows, and takes and lets go of it fewer times.
constexpr char readDates[] =
    "SELECT rowid,change_date FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid LIMIT ?3";
constexpr int dateBatchRows = 8192;
// How long a statement reads rows at most, however many its batch asks
// for: its shared lock lasts no longer (a little more, to the next look at
// the clock, every clockRows rows). Beyond it the read goes on with a next
// statement; every statement's end and start lets go of the lock and takes
// it again and reads the file's header (calls into the wine server under
// Wine, some 0.3 ms), so a statement should read for several.
constexpr auto longestStatement = std::chrono::milliseconds(20);
constexpr size_t clockRows = 256;

// A text as the page converts it, in place, when the copy found it no
// well-formed UTF-8: invalid UTF-8 replaced by U+FFFD.
void readText(std::string& text, bool wellFormed)
{
    if (!wellFormed)
        text = host_support::utf8(host_support::wide(text));
}

bool isUtf16(const char* encoding) { return encoding && std::strncmp(encoding, "UTF-16", 6) == 0; }

// The largest integers a double holds exactly.
constexpr int64_t exactInDouble = int64_t{1} << 53;

// change_date as the page reads it: readSeconds of its text. An integer
// that a double holds exactly is that number, without making its text.
double dateSeconds(bool isInteger, int64_t integer, const char* text)
{
    if (isInteger && integer >= -exactInDouble && integer <= exactInDouble)
        return static_cast<double>(integer);
    return readSeconds(text);
}

// The columns as the reading statements list them after the rowid.
enum Column : size_t {
    contactColumn,
    networkColumn,
    sidColumn,
    codeColumn,
    descriptionColumn,
    dateColumn,
    columnCount
};

// A row as SQLite handed it over, copied while the statement runs into the
// change it becomes (its texts into the storage that the row's place in
// the batch keeps from batch to batch); converting the values waits until
// the statement has ended (readRow). The integers of sid, status_code and
// change_date are kept as integers, their texts made only where the
// page's reading needs more than the number (a date beyond what a double
// holds exactly).
struct RawRow {
    RowKey key;
    Change change;   // its texts as copied, before readRow
    std::array<bool, columnCount> isNull{};
    std::array<bool, columnCount> isInteger{};
    std::array<bool, columnCount> wellFormed{};   // the text copied is UTF-8 as it stands
    std::array<int64_t, columnCount> integers{};
    std::string sidText;    // where sid is no integer
    std::string dateText;   // where change_date is no integer a double holds
};

// Copies one value up to its first zero byte (or unit), as the page's
// texts end there, and says whether the copy is well-formed UTF-8. A
// UTF-16 database's texts are read as UTF-16 and converted here, a lone
// surrogate as U+FFFD: SQLite's own conversion would pair it with the
// character after it. Integers come as SQLite's decimal text of the
// number. False for NULL.
bool copyText(const Statement& row, int index, bool utf16, std::string& out, bool& wellFormed)
{
    if (utf16 && !row.isInteger(index)) {
        const wchar_t* text = row.text16(index);
        utf8FromUtf16(text, out);
        wellFormed = true;   // the conversion makes nothing else
        return text != nullptr;
    }
    // A UTF-8 database's text as it lies in the file (a UTF-16 one's
    // integers alone come here, as text).
    const std::string_view text = row.storedBytes(index);
    if (!text.data()) {
        out.clear();
        wellFormed = true;
        return false;
    }
    const host_support::ZeroCut cut = host_support::cutAtZero(text);
    out.assign(text.data(), cut.length);
    wellFormed = cut.wellFormed;
    return true;
}

void copyRow(const Statement& row, bool utf16, RawRow& raw)
{
    Change& change = raw.change;
    raw.key.rowid = row.integer(0);
    for (size_t column = 0; column < columnCount; ++column) {
        const int index = static_cast<int>(column) + 1;
        const bool numeric = column == sidColumn || column == codeColumn || column == dateColumn;
        // A text column's type matters only to a UTF-16 database's reading.
        const bool integer = numeric && row.isInteger(index);
        raw.isInteger[column] = integer;
        raw.isNull[column] = false;
        if (integer) {
            raw.integers[column] = row.integer(index);
            const int64_t value = raw.integers[column];
            if (column != dateColumn || (value >= -exactInDouble && value <= exactInDouble))
                continue;
        }
        std::string& text = column == contactColumn ? change.contactId
                            : column == networkColumn ? change.network
                            : column == sidColumn     ? raw.sidText
                            : column == codeColumn    ? change.codeText
                            : column == descriptionColumn ? change.description
                                                          : raw.dateText;
        raw.isNull[column] = !copyText(row, index, utf16, text, raw.wellFormed[column]);
    }
    raw.key.seconds =
        dateSeconds(raw.isInteger[dateColumn], raw.integers[dateColumn],
                    raw.isNull[dateColumn] ? nullptr : raw.dateText.c_str());
}

// The page's status code of an integer: readStatusCode of its decimal
// text, which keeps the sign and the last four digits.
int32_t statusCodeOf(int64_t integer)
{
    const uint64_t magnitude =
        integer < 0 ? 0 - static_cast<uint64_t>(integer) : static_cast<uint64_t>(integer);
    const auto lowDigits = static_cast<int32_t>(magnitude % 10000);
    return integer < 0 ? -lowDigits : lowDigits;
}

int32_t clampedSid(int64_t integer)
{
    return static_cast<int32_t>(std::clamp<int64_t>(integer, INT32_MIN, INT32_MAX));
}

// Makes the row's change of the values copied, as the page reads them.
Change& readRow(RawRow& row, LocalOffsets& offsets)
{
    Change& change = row.change;
    change.rowid = row.key.rowid;
    readText(change.contactId, row.wellFormed[contactColumn]);
    readText(change.network, row.wellFormed[networkColumn]);
    change.sid = row.isInteger[sidColumn]
                     ? clampedSid(row.integers[sidColumn])
                     : readSid(row.isNull[sidColumn] ? nullptr : row.sidText.c_str());
    const bool codeIsInteger = row.isInteger[codeColumn];
    change.statusCode =
        codeIsInteger ? statusCodeOf(row.integers[codeColumn])
                      : readStatusCode(row.isNull[codeColumn] ? nullptr : change.codeText.c_str());
    // A NULL code reads as the integer 0.
    change.codeIsInteger = codeIsInteger || row.isNull[codeColumn];
    change.codeInteger = codeIsInteger ? row.integers[codeColumn] : 0;
    if (change.codeIsInteger)
        change.codeText.clear();
    else
        readText(change.codeText, row.wellFormed[codeColumn]);
    readText(change.description, row.wellFormed[descriptionColumn]);
    change.seconds = row.key.seconds;
    // Also refuses NaN.
    if (host_support::fitsTime64(change.seconds))
        change.time = static_cast<int64_t>(change.seconds);
    else
        change.time.reset();
    // The page's date is the local time of the seconds cut toward zero.
    change.localOffset = change.time ? offsets.of(*change.time) : std::nullopt;
    change.contactHash = contactHash(change.contactId, change.network, change.sid);
    return change;
}

// Steps statement to its end, copying its rows into rows (reused from
// batch to batch), and resets it. While it runs it only copies bytes, so
// its shared lock lasts as short as it can. Given stoppedEarly, it also
// ends once it has read for longestStatement, and says so there: its rows
// after the last one copied are still to read. The rows go from rows[from]
// on. Returns the number of rows.
size_t copyRows(Statement& statement, bool utf16,
                std::vector<RawRow>& rows, bool* stoppedEarly = nullptr, size_t from = 0)
{
    const auto deadline = std::chrono::steady_clock::now() + longestStatement;
    size_t count = 0;
    bool early = false;
    while (statement.step()) {
        if (from + count == rows.size())
            rows.emplace_back();
        copyRow(statement, utf16, rows[from + count++]);
        if (stoppedEarly && count % clockRows == 0 &&
            std::chrono::steady_clock::now() >= deadline) {
            early = true;
            break;
        }
    }
    statement.reset();
    if (stoppedEarly)
        *stoppedEarly = early;
    return count;
}

// Runs a batch end statement: the rowid found, or fallback when the range
// holds fewer rows.
int64_t batchEnd(Statement& statement, int64_t low, int64_t high, int offset, int64_t fallback)
{
    statement.bind(1, low);
    statement.bind(2, high);
    statement.bind(3, static_cast<int64_t>(offset));
    const int64_t end = statement.step() ? statement.integer(0) : fallback;
    statement.reset();
    return end;
}

// The statements of one read, prepared once.
struct Reader {
    // batchEnds: one contact's batches end after as many rows of the table
    // as a batch (else each range read is a batch's length at most).
    Reader(const Database& database, const ReadRequest& request, bool batchEnds = true)
        : database(database), newestFirst(request.order == ReadOrder::newestFirst),
          utf16(request.snapshot.utf16),
          read(database, newestFirst ? readDescending : readAscending)
    {
        if (request.contactId) {
            read.bind(4, *request.contactId);
            if (batchEnds)
                end.emplace(database, newestFirst ? batchEndDescending : batchEndAscending);
        }
    }

    const Database& database;
    bool newestFirst;
    bool utf16;
    Statement read;
    std::optional<Statement> end;   // when only one contact's rows are read
    LocalOffsets offsets;           // of the rows handed on
    long double covered = 0;        // rowids of the snapshot read so far
};

// A range of rowids still to read, [low, high], taken from its low end
// (by date) or its high end (newest first).
struct Range {
    int64_t low = 0;
    int64_t high = 0;
    bool done = false;
};

// Copies the next batch of range into rows: `batch` rows of the table, or
// of them the contact's when one is asked for (then perhaps none while the
// range goes on), or fewer once the statement has read for its longest.
// The rows go from rows[from] on. Returns the number of rows copied.
size_t nextBatch(Reader& reader, Range& range, int batch, std::vector<RawRow>& rows, size_t from = 0)
{
    int64_t reached = 0;
    size_t count = 0;
    Statement& read = reader.read;
    const auto bindRange = [&](int64_t low, int64_t high, int64_t limit) {
        read.bind(1, low);
        read.bind(2, high);
        read.bind(3, limit);
    };
    if (reader.end) {
        // As many rows of the table as a batch, whoever's they are.
        if (reader.newestFirst) {
            reached = batchEnd(*reader.end, range.low, range.high, batch - 1, range.low);
            bindRange(reached, range.high, -1);
        } else {
            reached = batchEnd(*reader.end, range.low, range.high, batch - 1, range.high);
            bindRange(range.low, reached, -1);
        }
        bool early = false;
        count = copyRows(read, reader.utf16, rows, &early, from);
        if (early)
            reached = rows[from + count - 1].key.rowid;
    } else {
        bindRange(range.low, range.high, batch);
        bool early = false;
        count = copyRows(read, reader.utf16, rows, &early, from);
        if (count < static_cast<size_t>(batch) && !early)
            reached = reader.newestFirst ? range.low : range.high;
        else
            reached = rows[from + count - 1].key.rowid;
    }
    if (reader.newestFirst) {
        reader.covered += static_cast<long double>(range.high) - reached + 1;
        if (reached <= range.low)
            range.done = true;
        else
            range.high = reached - 1;
    } else {
        reader.covered += static_cast<long double>(reached) - range.low + 1;
        if (reached >= range.high)
            range.done = true;
        else
            range.low = reached + 1;
    }
    return count;
}

// The share of the snapshot's rowids read.
double shareRead(const Reader& reader, const Snapshot& snapshot)
{
    const long double all = static_cast<long double>(snapshot.lastRowid) - snapshot.firstRowid + 1;
    return static_cast<double>(std::min<long double>(1, reader.covered / all));
}

// The rows in rowid order, each batch read and then handed on.
void readInTurn(const Database& database, const ReadRequest& request, int batch,
                const std::function<void(const Change&)>& visit,
                const std::function<void(double)>& progress)
{
    Reader reader(database, request);
    std::vector<RawRow> rows;
    Range range{request.snapshot.firstRowid, request.snapshot.lastRowid, false};
    while (!range.done) {
        const size_t count = nextBatch(reader, range, batch, rows);
        for (size_t i = 0; i < count; ++i)
            visit(readRow(rows[i], reader.offsets));
        if (progress)
            progress(shareRead(reader, request.snapshot));
    }
}

// A batch of a read ahead: its rows, made into changes once its statement
// has ended (by the thread that copied them, while they are in its
// cache), and the share of the snapshot read with it.
struct AheadBatch {
    std::vector<RawRow> rows;
    size_t count = 0;
    double share = 0;
};

// Whether the rows fill enough of the snapshot's rowids (at least half:
// an archive only ever appended to) to be read in chunks of rowids; while
// its light pass runs, whether they could.
bool readInChunks(const Snapshot& snapshot, int batch)
{
    const long double rowids = static_cast<long double>(snapshot.lastRowid) - snapshot.firstRowid + 1;
    return rowids <= 2.0L * static_cast<long double>(rowsAtMost(snapshot)) + batch;
}

// The batches of a read in rowid order, read ahead of the visitor on
// threads of their own while it works on the one before. Where the rows
// fill at least half of the snapshot's rowids (an archive only ever
// appended to), the rowids are cut into chunks of a batch's length, read by
// two threads at once, the second on a connection of its own (opened as
// the first one was), and handed on in order; else one thread reads batch
// after batch from where the one before ended. Each thread is its
// connection's only user from its start to its end: its statements are
// made, run and finalized on it. Whatever a thread fails with is thrown to
// the visitor's thread in the place of the batch that failed; a second
// connection that cannot be had leaves the reading to the first.
//
// Ahead of the light pass (the snapshot pending) the rowids are read in
// chunks, and both threads on connections of their own, so that the
// command's is free for the pass's end; whether the rows read are the ones
// to hand on is for passEnded() to say once it has ended.
class ReadAhead {
public:
    ReadAhead(const Database& database, const ReadRequest& request, int batch)
        : request_(request), batch_(batch)
    {
        const Snapshot& snapshot = request.snapshot;
        const long double rowids = static_cast<long double>(snapshot.lastRowid) - snapshot.firstRowid + 1;
        chunked_ = readInChunks(snapshot, batch);
        if (chunked_) {
            chunks_ = static_cast<int64_t>((rowids + batch - 1) / batch);
            total_ = chunks_;
        }
        range_ = {snapshot.firstRowid, snapshot.lastRowid, false};
        firstRows_ = static_cast<size_t>(std::clamp<int64_t>(rowsAtMost(snapshot), 1, batch));
        const bool ownConnections = snapshot.pending != nullptr;
        aheadOfPass_ = ownConnections;
        threads_.reserve(2);
        if (ownConnections)
            threads_.emplace_back([this, &database] { readOnOwnConnection(database, true); });
        else
            threads_.emplace_back([this, &database] { read(database); });
        if (!chunked_ || chunks_ < 2)
            return;
        try {
            threads_.emplace_back([this, &database] { readOnOwnConnection(database, false); });
        } catch (...) {
            // no second thread to be had: the first reads on alone
        }
    }

    // The light pass has ended: the threads may read as far ahead as the
    // slots let them. Whether the rows read are the settled snapshot's, in
    // its order: one run, in chunks, read by a connection.
    bool passEnded(const Snapshot& settled)
    {
        bool held = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held = !abandoned_ && !settled.order && readInChunks(settled, batch_);
            aheadOfPass_ = false;
        }
        changed_.notify_all();
        return held;
    }
    // Stops the threads, after their statements, and waits for them.
    ~ReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next batch, to be given back once visited; null after the last.
    AheadBatch* next()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Slot& slot = slotOf(handed_);
        changed_.wait(lock, [&] { return handed_ >= total_ || slot.ready; });
        if (handed_ < total_)
            return &slot.batch;
        if (failure_)
            std::rethrow_exception(failure_);
        return nullptr;
    }

    void giveBack(AheadBatch*)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            slotOf(handed_).ready = false;
            ++handed_;
        }
        changed_.notify_all();
    }

private:
    struct Slot {
        AheadBatch batch;
        bool ready = false;
    };
    // Batch i goes in slot i % slots, free once batch i - slots is given back.
    static constexpr int64_t slots = 3;
    // Ahead of the light pass one batch: the pass's connections are alive
    // beside it.
    static constexpr int64_t slotsAheadOfPass = 1;
    Slot& slotOf(int64_t index) { return slots_[static_cast<size_t>(index % slots)]; }

    // A thread's work on a connection of its own. Without one the other
    // thread reads on alone; without the first one's, ahead of the light
    // pass, the rows read are not handed on (passEnded).
    void readOnOwnConnection(const Database& database, bool first)
    {
        std::unique_ptr<Database> own;
        try {
            own = database.another();
        } catch (...) {
            if (first) {
                const std::lock_guard<std::mutex> lock(mutex_);
                abandoned_ = true;
            }
            return;
        }
        read(*own);
    }

    // A thread's work: the next batch not taken, as long as its slot is free.
    void read(const Database& database)
    {
        int64_t index = -1;
        try {
            Reader reader(database, request_, !chunked_);
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    changed_.wait(lock, [&] {
                        return stopped_ || taken_ >= total_ ||
                               taken_ < handed_ + (aheadOfPass_ ? slotsAheadOfPass : slots);
                    });
                    if (stopped_ || taken_ >= total_)
                        return;
                    index = taken_++;
                }
                AheadBatch& filling = slotOf(index).batch;
                // Room for its rows at once, not moved as the batch grows.
                if (filling.rows.empty())
                    filling.rows.reserve(firstRows_);
                const bool last = chunked_ ? readChunk(reader, index, filling) : readNext(reader, filling);
                for (size_t i = 0; i < filling.count; ++i)
                    readRow(filling.rows[i], reader.offsets);
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    slotOf(index).ready = true;
                    if (last)
                        total_ = index + 1;
                }
                index = -1;
                changed_.notify_all();
            }
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                // The batches before the one that failed are handed on first.
                const int64_t failed = index >= 0 ? index : taken_;
                if (failed < total_) {
                    total_ = failed;
                    failure_ = std::current_exception();
                }
            }
            changed_.notify_all();
        }
    }

    // Chunk `index` of the rowids, whole (in more than one statement where
    // one reads for its longest); true for the last chunk.
    bool readChunk(Reader& reader, int64_t index, AheadBatch& filling) const
    {
        const Snapshot& snapshot = request_.snapshot;
        const int64_t offset = index * batch_;
        Range range;
        if (reader.newestFirst) {
            range.high = snapshot.lastRowid - offset;
            range.low = std::max(snapshot.firstRowid, range.high - (batch_ - 1));
        } else {
            range.low = snapshot.firstRowid + offset;
            range.high = std::min(snapshot.lastRowid, range.low + (batch_ - 1));
        }
        filling.count = 0;
        while (!range.done)
            filling.count += nextBatch(reader, range, batch_, filling.rows, filling.count);
        filling.share = std::min(1.0, static_cast<double>(index + 1) / static_cast<double>(chunks_));
        return index + 1 == chunks_;
    }

    // The next batch from where the one before ended; true at the end.
    bool readNext(Reader& reader, AheadBatch& filling)
    {
        filling.count = nextBatch(reader, range_, batch_, filling.rows);
        filling.share = shareRead(reader, request_.snapshot);
        return range_.done;
    }

    const ReadRequest& request_;
    const int batch_;
    bool chunked_ = false;
    int64_t chunks_ = 0;
    Range range_;   // unchunked: what is still to read, by its one thread
    size_t firstRows_ = 1;   // the rows a batch makes room for when first filled
    std::array<Slot, slots> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t total_ = std::numeric_limits<int64_t>::max();   // the batches, once known
    int64_t taken_ = 0;    // batches taken by a thread
    int64_t handed_ = 0;   // batches given back by the visitor
    bool stopped_ = false;   // by the visitor's side
    bool abandoned_ = false;   // ahead of the light pass, no first connection
    bool aheadOfPass_ = false;   // the light pass may still run
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;   // last: they start once everything above is made
};

// One run of a merge: its rows still to read and the batch being handed on.
struct RunCursor {
    Range range;
    std::vector<RawRow> rows;
    size_t next = 0;
    size_t count = 0;
    bool started = false;
};

// Reads the runs of order at once, each by its own rowid range, and hands
// on their rows in date order (or its reverse). A run is read only from
// when the merge reaches its first date to its last, so no more runs hold
// a batch at a time than overlap at one moment.
void mergeRuns(Reader& reader, const ReadRequest& request, const DateOrder& order, int batch,
               const std::function<void(const Change&)>& visit,
               const std::function<void(double)>& progress)
{
    const bool newestFirst = reader.newestFirst;
    const int runBatch =
        std::max(1, batch / static_cast<int>(std::max<size_t>(1, order.overlap)));
    std::vector<RunCursor> cursors(order.runs.size());
    struct Head {
        RowKey key;
        size_t cursor;
    };
    // The top of the queue is the next row to hand on.
    const auto after = [newestFirst](const Head& a, const Head& b) {
        return newestFirst ? a.key < b.key : b.key < a.key;
    };
    std::priority_queue<Head, std::vector<Head>, decltype(after)> heads(after);
    for (size_t i = 0; i < order.runs.size(); ++i) {
        const DateRun& run = order.runs[i];
        // The ranges cover the snapshot's rowids between them too.
        const int64_t high = i + 1 < order.runs.size() ? order.runs[i + 1].first.rowid - 1
                                                       : request.snapshot.lastRowid;
        cursors[i].range = {run.first.rowid, high, false};
        // Until the run is read, the light pass's date stands for its row.
        heads.push({newestFirst ? run.last : run.first, i});
    }
    // The next batch of a cursor that has handed on its rows; false at its
    // end, which frees its batch.
    const auto refill = [&](RunCursor& cursor) {
        cursor.next = cursor.count = 0;
        while (cursor.count == 0 && !cursor.range.done) {
            cursor.count = nextBatch(reader, cursor.range, runBatch, cursor.rows);
            if (progress)
                progress(shareRead(reader, request.snapshot));
        }
        if (cursor.count == 0)
            std::vector<RawRow>().swap(cursor.rows);
        return cursor.count > 0;
    };
    while (!heads.empty()) {
        const size_t index = heads.top().cursor;
        heads.pop();
        RunCursor& cursor = cursors[index];
        if (!cursor.started) {
            cursor.started = true;
            if (refill(cursor))
                heads.push({cursor.rows[0].key, index});
            continue;
        }
        visit(readRow(cursor.rows[cursor.next++], reader.offsets));
        if (cursor.next == cursor.count && !refill(cursor))
            continue;
        heads.push({cursor.rows[cursor.next].key, index});
    }
}

// Reads the rows of order's sorted keys, a batch of keys at a time.
void readSorted(Reader& reader, const Database& database, const ReadRequest& request,
                const std::vector<RowKey>& keys, int batch,
                const std::function<void(const Change&)>& visit,
                const std::function<void(double)>& progress)
{
    Statement listed(database, readListed);
    if (request.contactId)
        listed.bind(4, *request.contactId);
    std::vector<RawRow> rows;
    std::vector<size_t> byRowid;
    std::vector<RawRow*> placed;
    std::string list;
    const size_t total = keys.size();
    for (size_t done = 0; done < total;) {
        const size_t count = std::min(static_cast<size_t>(batch), total - done);
        const auto keyAt = [&](size_t i) -> const RowKey& {
            return reader.newestFirst ? keys[total - 1 - (done + i)] : keys[done + i];
        };
        list = "[";
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                list += ',';
            list += std::to_string(keyAt(i).rowid);
        }
        list += ']';
        listed.bind(1, list);
        const size_t found = copyRows(listed, reader.utf16, rows);   // by rowid
        byRowid.resize(count);
        for (size_t i = 0; i < count; ++i)
            byRowid[i] = i;
        std::sort(byRowid.begin(), byRowid.end(),
                  [&](size_t a, size_t b) { return keyAt(a).rowid < keyAt(b).rowid; });
        placed.assign(count, nullptr);
        size_t row = 0;
        for (const size_t i : byRowid) {
            while (row < found && rows[row].key.rowid < keyAt(i).rowid)
                ++row;
            if (row < found && rows[row].key.rowid == keyAt(i).rowid)
                placed[i] = &rows[row];
        }
        for (RawRow* each : placed) {
            if (!each)
                continue;   // of another contact, or gone since the snapshot
            visit(readRow(*each, reader.offsets));
        }
        done += count;
        if (progress)
            progress(static_cast<double>(done) / static_cast<double>(total));
    }
}

// Calls visit with the key of every row of [first, last], in rowid order,
// in batches whose statement has ended before their keys are handed on.
// Returns the number of rows.
int64_t readDateKeys(const Database& database, int64_t first, int64_t last,
                     const std::function<void(const RowKey&)>& visit)
{
    Statement dates(database, readDates);
    std::vector<RowKey> keys;
    int64_t rows = 0;
    for (int64_t low = first;;) {
        dates.bind(1, low);
        dates.bind(2, last);
        dates.bind(3, static_cast<int64_t>(dateBatchRows));
        keys.clear();
        while (dates.step())
            keys.push_back({dates.isInteger(1) ? dateSeconds(true, dates.integer(1), nullptr)
                                               : readSeconds(dates.text(1)),
                            dates.integer(0)});
        dates.reset();
        for (const RowKey& key : keys)
            visit(key);
        rows += static_cast<int64_t>(keys.size());
        if (keys.size() < static_cast<size_t>(dateBatchRows) || keys.back().rowid >= last)
            break;
        low = keys.back().rowid + 1;
    }
    return rows;
}

// What the light pass finds over a stretch of rowids: its rows' runs in
// rowid order, the last one still open; tooMany once they are more than
// the most asked for (then they are no longer kept).
struct DateRuns {
    std::vector<DateRun> runs;
    bool tooMany = false;
    int64_t rows = 0;
};

// A row dated before the one recorded before it starts a run.
void addDateKey(DateRuns& found, const RowKey& key, size_t mostRuns)
{
    if (found.tooMany)
        return;
    if (found.runs.empty()) {
        found.runs.push_back({key, key});
    } else if (key.seconds < found.runs.back().last.seconds) {
        // One run is never too many.
        if (found.runs.size() + 1 > std::max<size_t>(mostRuns, 1))
            found.tooMany = true;
        else
            found.runs.push_back({key, key});
    } else {
        found.runs.back().last = key;
    }
}

// The runs of the next stretch of rowids after those of all: its first
// run goes on all's last one where its first date is not before that
// run's last.
void joinDateRuns(DateRuns& all, const DateRuns& next, size_t mostRuns)
{
    all.rows += next.rows;
    all.tooMany = all.tooMany || next.tooMany;
    if (all.tooMany)
        return;
    for (size_t i = 0; i < next.runs.size(); ++i) {
        const DateRun& run = next.runs[i];
        if (i == 0 && !all.runs.empty() && !(run.first.seconds < all.runs.back().last.seconds))
            all.runs.back().last = run.last;
        else
            all.runs.push_back(run);
    }
    all.tooMany = all.runs.size() > std::max<size_t>(mostRuns, 1);
}

DateRuns readDateRuns(const Database& database, int64_t first, int64_t last, size_t mostRuns)
{
    DateRuns found;
    found.rows = readDateKeys(database, first, last,
                              [&](const RowKey& key) { addDateKey(found, key, mostRuns); });
    return found;
}

// The rowids a part of the light pass reads at least, and the most parts:
// from 100,000 rowids on the pass is read in four parts, so that what it
// takes (a connection, its cache and its read-ahead window a part) is the same
// for every large table.
constexpr long double rowidsPerPart = 25000;
constexpr unsigned mostParts = 4;

// Threads that are waited for however the code that started them leaves.
struct JoinedThreads {
    std::vector<std::thread> threads;
    JoinedThreads() = default;
    JoinedThreads(const JoinedThreads&) = delete;
    JoinedThreads& operator=(const JoinedThreads&) = delete;
    ~JoinedThreads() { join(); }
    void join()
    {
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }
};

// The parts the light pass over [first, last] is read in.
size_t lightParts(int64_t first, int64_t last)
{
    const long double rowids = static_cast<long double>(last) - first + 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<size_t>(
        std::max<long double>(1, std::min<long double>({static_cast<long double>(cores),
                                                        static_cast<long double>(mostParts),
                                                        rowids / rowidsPerPart})));
}

}  // namespace

// The light pass of a large table, begun: each part's rowids read on a
// thread of its own with a connection of its own (opened as the command's),
// while the command goes on; settle() waits for it and joins the parts'
// runs. The threads end with the last copy of the snapshot, or when it is
// settled; the command's database outlives them.
struct LightPass {
    int64_t last = 0;
    MergeLimits limits;
    std::vector<int64_t> starts;   // each part's first rowid
    std::vector<DateRuns> found;
    std::vector<unsigned char> failed;   // a byte each: the threads write them at once
    std::mutex settling;
    std::optional<Snapshot> settled;
    JoinedThreads threads;   // last: they end before what they write goes

    int64_t partEnd(size_t i) const { return i + 1 < starts.size() ? starts[i + 1] - 1 : last; }
};

namespace {

void beginLightPass(LightPass& pass, const Database& database, int64_t first, int64_t last,
                    size_t parts)
{
    const long double rowids = static_cast<long double>(last) - first + 1;
    pass.last = last;
    pass.starts.resize(parts);
    for (size_t i = 0; i < parts; ++i)
        pass.starts[i] = first + static_cast<int64_t>(rowids * static_cast<long double>(i) /
                                                      static_cast<long double>(parts));
    pass.found.resize(parts);
    pass.failed.resize(parts);
    pass.threads.threads.reserve(parts);
    for (size_t i = 0; i < parts; ++i) {
        try {
            pass.threads.threads.emplace_back([&pass, &database, i] {
                try {
                    const std::unique_ptr<Database> own = database.another();
                    pass.found[i] = readDateRuns(*own, pass.starts[i], pass.partEnd(i),
                                                 pass.limits.runs);
                } catch (...) {
                    pass.failed[i] = 1;
                }
            });
        } catch (const std::system_error&) {
            pass.failed[i] = 1;   // no thread to be had
        }
    }
}

// Once the parts' threads have ended: a part that failed on its own (its
// connection, its thread) read again on the command's connection, where a
// failure is the command's, and the parts' runs joined.
DateRuns endLightPass(LightPass& pass, const Database& database)
{
    pass.threads.join();
    for (size_t i = 0; i < pass.starts.size(); ++i)
        if (pass.failed[i]) {
            pass.found[i] = readDateRuns(database, pass.starts[i], pass.partEnd(i), pass.limits.runs);
            pass.failed[i] = 0;
        }
    DateRuns all;
    for (const DateRuns& part : pass.found)
        joinDateRuns(all, part, pass.limits.runs);
    return all;
}

// The most runs whose dates overlap at one moment (a run from its first
// date to its last, both included).
size_t overlapOf(const std::vector<DateRun>& runs)
{
    std::vector<std::pair<double, int>> edges;   // a start sorts before an end at the same date
    edges.reserve(runs.size() * 2);
    for (const DateRun& run : runs) {
        edges.emplace_back(run.first.seconds, -1);
        edges.emplace_back(run.last.seconds, 1);
    }
    std::sort(edges.begin(), edges.end());
    size_t open = 0, most = 0;
    for (const auto& edge : edges) {
        if (edge.second < 0)
            most = std::max(most, ++open);
        else
            --open;
    }
    return most;
}

bool sameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

void checkArchiveTable(const Database& database)
{
    // What wtw_desc is: the plug-in's rows have rowids, which trail reads
    // them by (in short statements, in date order) as the page does.
    Statement kind(database, "SELECT type,wr FROM pragma_table_list('wtw_desc') WHERE schema='main'");
    const bool found = kind.step();
    const std::string type = found && kind.text(0) ? kind.text(0) : "";
    const bool withoutRowid = found && kind.integer(1) != 0;
    kind.reset();
    if (!found)
        throw ArchiveError(ArchiveProblem::noTable, ArchiveFault::noTable, database.name());
    if (type == "view")
        throw ArchiveError(ArchiveProblem::noTable, ArchiveFault::view, database.name());
    if (withoutRowid)
        throw ArchiveError(ArchiveProblem::noTable, ArchiveFault::withoutRowid, database.name());

    Statement columns(database, "SELECT name,type,pk FROM pragma_table_info('wtw_desc')");
    std::vector<std::string> names;
    bool rowidHidden = false;
    int keyColumns = 0;
    bool rowidIsKey = false;
    while (columns.step()) {
        const std::string name = columns.text(0) ? columns.text(0) : "";
        if (columns.integer(2) > 0)
            ++keyColumns;
        if (sameAscii(name, "rowid")) {
            rowidHidden = true;
            rowidIsKey = columns.integer(2) == 1 && columns.text(1) &&
                         sameAscii(columns.text(1), "INTEGER");
        }
        names.push_back(name);
    }
    columns.reset();
    std::vector<std::string> missing;
    for (const char* wanted : archiveColumns)
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& name) { return sameAscii(name, wanted); }))
            missing.emplace_back(wanted);
    if (!missing.empty())
        throw ArchiveError(ArchiveProblem::otherColumns, ArchiveFault::missingColumns,
                           database.name(), {}, missing, names);
    // A column of its own called rowid stands for SQLite's rowid in every
    // statement, unless it is the table's integer key, which is the rowid.
    if (rowidHidden && !(rowidIsKey && keyColumns == 1))
        throw ArchiveError(ArchiveProblem::otherColumns, ArchiveFault::rowidColumn, database.name());
}

namespace {

// The snapshot's bounds: the encoding and two seeks.
Snapshot snapshotBounds(const Database& database)
{
    Snapshot snapshot;
    Statement encoding(database, "PRAGMA encoding");
    snapshot.utf16 = encoding.step() && isUtf16(encoding.text(0));
    encoding.reset();

    // Two seeks: SQLite finds a lone min() or max() of the rowid at one end
    // of the table, but scans the whole table for both in one statement.
    Statement first(database, "SELECT rowid FROM wtw_desc ORDER BY rowid LIMIT 1");
    Statement last(database, "SELECT rowid FROM wtw_desc ORDER BY rowid DESC LIMIT 1");
    if (first.step()) {
        snapshot.empty = false;
        snapshot.firstRowid = first.integer(0);
    }
    first.reset();
    if (snapshot.empty)
        return snapshot;
    // Rows are appended, never removed, by the plug-in; gone by hand
    // between the two seeks, they leave nothing to read.
    if (!last.step())
        return Snapshot{};
    snapshot.lastRowid = last.integer(0);
    last.reset();
    return snapshot;
}

// The snapshot as the light pass found its rows: one run, or the runs to
// merge, or too many for that, every row's key sorted.
Snapshot withRuns(const Database& database, Snapshot snapshot, DateRuns found,
                  const MergeLimits& limits)
{
    snapshot.rows = found.rows;
    const bool tooMany = found.tooMany;
    for (size_t i = 0; i < found.runs.size(); ++i)
        if (i == 0 || found.runs[i].last.seconds > snapshot.latestSeconds)
            snapshot.latestSeconds = found.runs[i].last.seconds;
    if (!tooMany && found.runs.size() <= 1)
        return snapshot;   // one run: rowid order is date order
    auto order = std::make_shared<DateOrder>();
    std::vector<DateRun>& runs = order->runs;
    runs = std::move(found.runs);
    order->overlap = tooMany ? 0 : overlapOf(runs);
    if (tooMany || order->overlap > limits.overlap) {
        runs.clear();
        runs.shrink_to_fit();
        order->overlap = 0;
        readDateKeys(database, snapshot.firstRowid, snapshot.lastRowid,
                     [&](const RowKey& key) { order->sorted.push_back(key); });
        std::sort(order->sorted.begin(), order->sorted.end());
        if (!order->sorted.empty())
            snapshot.latestSeconds = order->sorted.back().seconds;
    }
    snapshot.order = std::move(order);
    return snapshot;
}

}  // namespace

Snapshot beginSnapshot(const Database& database, const MergeLimits& limits)
{
    Snapshot snapshot = snapshotBounds(database);
    if (snapshot.empty)
        return snapshot;
    // The runs: a row dated before the one recorded before it starts one.
    const size_t parts = lightParts(snapshot.firstRowid, snapshot.lastRowid);
    if (parts == 1)   // a small table: at once, on this connection
        return withRuns(database, snapshot,
                        readDateRuns(database, snapshot.firstRowid, snapshot.lastRowid, limits.runs),
                        limits);
    auto pass = std::make_shared<LightPass>();
    pass->limits = limits;
    beginLightPass(*pass, database, snapshot.firstRowid, snapshot.lastRowid, parts);
    snapshot.pending = std::move(pass);
    return snapshot;
}

Snapshot settle(const Database& database, const Snapshot& snapshot)
{
    if (!snapshot.pending)
        return snapshot;
    LightPass& pass = *snapshot.pending;
    const std::lock_guard<std::mutex> lock(pass.settling);
    if (!pass.settled) {
        Snapshot bounds = snapshot;
        bounds.pending.reset();
        pass.settled = withRuns(database, std::move(bounds), endLightPass(pass, database), pass.limits);
    }
    return *pass.settled;
}

Snapshot takeSnapshot(const Database& database, const MergeLimits& limits)
{
    return settle(database, beginSnapshot(database, limits));
}

namespace {

void handOn(ReadAhead& ahead, const std::function<void(const Change&)>& visit,
            const std::function<void(double)>& progress)
{
    while (AheadBatch* rows = ahead.next()) {
        for (size_t i = 0; i < rows->count; ++i)
            visit(rows->rows[i].change);
        if (progress)
            progress(rows->share);
        ahead.giveBack(rows);
    }
}

// A snapshot whose light pass runs: its first batches are read meanwhile,
// in chunks of its rowids, and handed on once the pass has ended if they
// are the settled snapshot's; else they go, and it is read as it asks.
void readAheadOfLightPass(const Database& database, const ReadRequest& request, int batch,
                          const std::function<void(const Change&)>& visit,
                          const std::function<void(double)>& progress)
{
    std::optional<ReadAhead> ahead;
    try {
        ahead.emplace(database, request, batch);
    } catch (const std::system_error&) {
        // no thread to be had: the snapshot is settled first
    }
    ReadRequest settled = request;
    settled.snapshot = settle(database, request.snapshot);
    if (ahead && ahead->passEnded(settled.snapshot)) {
        handOn(*ahead, visit, progress);
        return;
    }
    ahead.reset();
    readChanges(database, settled, visit, progress);
}

}  // namespace

void readChanges(const Database& database, const ReadRequest& request,
                 const std::function<void(const Change&)>& visit,
                 const std::function<void(double)>& progress)
{
    const Snapshot& snapshot = request.snapshot;
    if (snapshot.empty)
        return;
    const int batch = request.batchRows > 0 ? request.batchRows : 1;
    if (snapshot.pending) {
        readAheadOfLightPass(database, request, batch, visit, progress);
        return;
    }
    if (snapshot.order) {
        Reader reader(database, request);
        if (!snapshot.order->sorted.empty())
            readSorted(reader, database, request, snapshot.order->sorted, batch, visit, progress);
        else
            mergeRuns(reader, request, *snapshot.order, batch, visit, progress);
        return;
    }
    // One run: the rows in rowid order, each batch handed on once its
    // statement has ended, so that however slow the visitor, it holds no
    // lock; the next batch is read meanwhile, or, where no thread can be
    // had, after it.
    std::optional<ReadAhead> ahead;
    try {
        ahead.emplace(database, request, batch);
    } catch (const std::system_error&) {
        readInTurn(database, request, batch, visit, progress);
        return;
    }
    handOn(*ahead, visit, progress);
}

}  // namespace trail
