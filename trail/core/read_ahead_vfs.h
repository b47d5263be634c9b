#pragma once

#include <cstddef>

namespace trail {

// The SQLite VFS trail opens an archive through: the system's own, but for
// the reads of the database file itself, which come from a window of the
// file read ahead, 128 KB at a time. Under Wine every read of the file is
// a call into the wine server (some 30 microseconds, whatever its size),
// and SQLite reads a page at a time; a memory map instead costs setting up
// again for every statement, and the pages a statement has read stay
// mapped (in the working set) until it ends.
//
// The window holds only while SQLite keeps the file from changing: it is
// dropped whenever the connection locks or unlocks the file or its shared
// memory (every read transaction begins and ends so, in rollback and in
// WAL mode) and whenever SQLite asks the file's size (as a transaction on
// an immutable file begins). A read that misses the window and lies within
// a window's length after what was read from the file last reads the
// window that begins with it, one before it the window that ends with it
// (a read newest first goes back through the file); any other read (the
// file's header, the way down the tree) is read alone. The -wal, journals
// and temporary files are read as the system's VFS reads them.
//
// Registered the first time it is asked for, never as the default; null
// where SQLite would not take it (then the system's VFS reads).
const char* readAheadVfs();

// The bytes of the window.
inline constexpr size_t readAheadBytes = 128 * 1024;

}  // namespace trail
