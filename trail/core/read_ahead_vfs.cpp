#include "trail/core/read_ahead_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace trail {

namespace {

// A file opened through the VFS. SQLite gives each file szOsFile bytes:
// this record, then the system VFS's own file.
struct AheadFile {
    sqlite3_file base;               // what SQLite sees; first
    sqlite3_file* system = nullptr;  // the system VFS's file, just after this record
    unsigned char* window = nullptr; // null: every read goes to the system's file
    sqlite3_int64 windowStart = 0;
    sqlite3_int64 windowBytes = 0;   // the bytes of the file in the window; 0 when none
    // What was read from the file last (the window, or a read of its own):
    // a read just beyond it goes on in that direction.
    sqlite3_int64 readStart = 0;
    sqlite3_int64 readEnd = 0;
};

sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs aheadVfs;
sqlite3_io_methods aheadMethods;

AheadFile& ahead(sqlite3_file* file) { return *reinterpret_cast<AheadFile*>(file); }
sqlite3_file* systemFile(sqlite3_file* file) { return ahead(file).system; }
void dropWindow(sqlite3_file* file) { ahead(file).windowBytes = 0; }

// Fills the window with the file from start on; at the file's end with
// what there is of it.
int fillWindow(AheadFile& file, sqlite3_int64 start)
{
    file.windowBytes = 0;
    const int rc = file.system->pMethods->xRead(file.system, file.window,
                                                static_cast<int>(readAheadBytes), start);
    sqlite3_int64 bytes = static_cast<sqlite3_int64>(readAheadBytes);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        const int sized = file.system->pMethods->xFileSize(file.system, &size);
        if (sized != SQLITE_OK)
            return sized;
        bytes = std::clamp<sqlite3_int64>(size - start, 0, bytes);
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    file.windowStart = start;
    file.windowBytes = bytes;
    return SQLITE_OK;
}

int aheadRead(sqlite3_file* handle, void* out, int amount, sqlite3_int64 offset)
{
    AheadFile& file = ahead(handle);
    if (!file.window || amount < 0 || static_cast<size_t>(amount) > readAheadBytes || offset < 0)
        return file.system->pMethods->xRead(file.system, out, amount, offset);
    const sqlite3_int64 end = offset + amount;
    const sqlite3_int64 reach = static_cast<sqlite3_int64>(readAheadBytes);
    if (offset < file.windowStart || end > file.windowStart + file.windowBytes) {
        // Within a window's length after the last read, or before it, the
        // reads go on that way (a table's pages lie mostly in order, its
        // inner pages among them); any other read is read alone (the
        // file's header, the way down the tree).
        const bool after = file.readEnd > 0 && offset >= file.readEnd && offset < file.readEnd + reach;
        const bool before = end <= file.readStart && end > file.readStart - reach;
        if (!after && !before) {
            file.readStart = offset;
            file.readEnd = end;
            return file.system->pMethods->xRead(file.system, out, amount, offset);
        }
        const int rc = fillWindow(file, after ? offset : std::max<sqlite3_int64>(0, end - reach));
        if (rc != SQLITE_OK)
            return rc;
        file.readStart = file.windowStart;
        file.readEnd = file.windowStart + reach;
        if (end > file.windowStart + file.windowBytes) {
            // Beyond the file's end: what there is, then zeros, as SQLite expects.
            const sqlite3_int64 have =
                std::clamp<sqlite3_int64>(file.windowStart + file.windowBytes - offset, 0, amount);
            if (have > 0)
                std::memcpy(out, file.window + (offset - file.windowStart), static_cast<size_t>(have));
            std::memset(static_cast<unsigned char*>(out) + have, 0, static_cast<size_t>(amount - have));
            return SQLITE_IOERR_SHORT_READ;
        }
    }
    std::memcpy(out, file.window + (offset - file.windowStart), static_cast<size_t>(amount));
    return SQLITE_OK;
}

int aheadClose(sqlite3_file* handle)
{
    AheadFile& file = ahead(handle);
    const int rc = file.system->pMethods->xClose(file.system);
    sqlite3_free(file.window);
    file.window = nullptr;
    return rc;
}

int aheadWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    dropWindow(file);
    return systemFile(file)->pMethods->xWrite(systemFile(file), data, amount, offset);
}

int aheadTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    dropWindow(file);
    return systemFile(file)->pMethods->xTruncate(systemFile(file), size);
}

int aheadSync(sqlite3_file* file, int flags)
{
    return systemFile(file)->pMethods->xSync(systemFile(file), flags);
}

int aheadFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    dropWindow(file);
    return systemFile(file)->pMethods->xFileSize(systemFile(file), size);
}

int aheadLock(sqlite3_file* file, int level)
{
    dropWindow(file);
    return systemFile(file)->pMethods->xLock(systemFile(file), level);
}

int aheadUnlock(sqlite3_file* file, int level)
{
    dropWindow(file);
    return systemFile(file)->pMethods->xUnlock(systemFile(file), level);
}

int aheadCheckReservedLock(sqlite3_file* file, int* reserved)
{
    return systemFile(file)->pMethods->xCheckReservedLock(systemFile(file), reserved);
}

int aheadFileControl(sqlite3_file* file, int op, void* argument)
{
    return systemFile(file)->pMethods->xFileControl(systemFile(file), op, argument);
}

int aheadSectorSize(sqlite3_file* file)
{
    return systemFile(file)->pMethods->xSectorSize(systemFile(file));
}

int aheadDeviceCharacteristics(sqlite3_file* file)
{
    return systemFile(file)->pMethods->xDeviceCharacteristics(systemFile(file));
}

int aheadShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    return systemFile(file)->pMethods->xShmMap(systemFile(file), region, size, extend, memory);
}

int aheadShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    dropWindow(file);
    return systemFile(file)->pMethods->xShmLock(systemFile(file), offset, count, flags);
}

void aheadShmBarrier(sqlite3_file* file) { systemFile(file)->pMethods->xShmBarrier(systemFile(file)); }

int aheadShmUnmap(sqlite3_file* file, int deleteFlag)
{
    dropWindow(file);
    return systemFile(file)->pMethods->xShmUnmap(systemFile(file), deleteFlag);
}

int aheadOpen(sqlite3_vfs*, const char* name, sqlite3_file* handle, int flags, int* outFlags)
{
    AheadFile& file = *new (handle) AheadFile;
    file.system = reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(handle) +
                                                  sizeof(AheadFile));
    file.system->pMethods = nullptr;
    const int rc = systemVfs->xOpen(systemVfs, name, file.system, flags, outFlags);
    // SQLite closes a file whose open failed only where it has methods.
    handle->pMethods = file.system->pMethods ? &aheadMethods : nullptr;
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB))
        file.window = static_cast<unsigned char*>(sqlite3_malloc64(readAheadBytes));
    return rc;
}

const char* registerReadAhead()
{
    systemVfs = sqlite3_vfs_find(nullptr);
    if (!systemVfs || systemVfs->szOsFile <= 0)
        return nullptr;
    aheadMethods.iVersion = 2;   // no xFetch: SQLite maps nothing
    aheadMethods.xClose = aheadClose;
    aheadMethods.xRead = aheadRead;
    aheadMethods.xWrite = aheadWrite;
    aheadMethods.xTruncate = aheadTruncate;
    aheadMethods.xSync = aheadSync;
    aheadMethods.xFileSize = aheadFileSize;
    aheadMethods.xLock = aheadLock;
    aheadMethods.xUnlock = aheadUnlock;
    aheadMethods.xCheckReservedLock = aheadCheckReservedLock;
    aheadMethods.xFileControl = aheadFileControl;
    aheadMethods.xSectorSize = aheadSectorSize;
    aheadMethods.xDeviceCharacteristics = aheadDeviceCharacteristics;
    aheadMethods.xShmMap = aheadShmMap;
    aheadMethods.xShmLock = aheadShmLock;
    aheadMethods.xShmBarrier = aheadShmBarrier;
    aheadMethods.xShmUnmap = aheadShmUnmap;
    // The system's VFS in all but the files it opens (its other calls look
    // only at what is copied: its data and its longest path).
    aheadVfs = *systemVfs;
    aheadVfs.zName = "trail-read-ahead";
    aheadVfs.szOsFile = static_cast<int>(sizeof(AheadFile)) + systemVfs->szOsFile;
    aheadVfs.xOpen = aheadOpen;
    aheadVfs.pNext = nullptr;
    if (sqlite3_vfs_register(&aheadVfs, 0) != SQLITE_OK)
        return nullptr;
    return aheadVfs.zName;
}

}  // namespace

const char* readAheadVfs()
{
    static const char* const name = registerReadAhead();
    return name;
}

}  // namespace trail
