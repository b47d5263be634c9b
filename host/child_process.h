// Programs a host-side program starts (presence-host, trail.exe, SQLite's
// shell): their command line, their standard handles, their exit code.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace host_support {

// The owner of a kernel handle (a process, a thread, a pipe's end, a
// file): closed when the owner goes. Null and INVALID_HANDLE_VALUE hold
// nothing.
struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        if (handle && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The console a console program started gets.
enum class ChildConsole {
    // The caller's, as a benchmark wants it: no console is made for each run.
    inherited,
    // One of its own without a window, as tests want it: nothing shows
    // where the caller has no console (Windows would open a window then).
    hidden,
    // One of its own in a window, as Explorer gives a program it starts
    // (here with the standard handles given).
    window,
};

// Starts program (a path) with the arguments, quoted as its C runtime
// splits them again, and the given standard handles, which the caller made
// inheritable and keeps. The child inherits these handles and no other of
// the caller's: a pipe another thread is giving to a program of its own at
// the same time stays out of this one. Returns the process's handle, or
// null when the program cannot start (GetLastError says why).
UniqueHandle startProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    ChildConsole console, HANDLE input, HANDLE output, HANDLE error);

// The same with standard input and output on NUL and standard error into
// errorFile, made anew, or on NUL too when errorFile is empty.
UniqueHandle startProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    ChildConsole console, const std::wstring& errorFile = {});

// Waits until the process has ended and returns its exit code (0xffffffff
// when that cannot be read).
DWORD waitForExitCode(HANDLE process);

// A program run to its end: what it wrote and how it ended.
struct ProgramRun {
    bool started = false;     // false: it could not start (error says why)
    DWORD error = 0;          // GetLastError of the start that failed
    bool endedByUs = false;   // still running at the time limit, so terminated
    DWORD exitCode = 0xffffffff;
    std::string output;       // its standard output, the bytes as written
    std::string errors;       // its standard error
};

// Runs program with the arguments and standard input (which the caller
// made inheritable and keeps), its standard output and error each into a
// pipe of its own, both read as it writes. It is terminated when it has
// not ended after timeLimitMs. The run is over when the program has ended
// and its pipes hold nothing more, even when their write ends are still
// open: a process the program started may keep them (under Wine, the
// program that first needs the desktop starts explorer.exe /desktop with
// its standard error, and that one lives as long as the desktop is used).
ProgramRun runProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      ChildConsole console, HANDLE input, DWORD timeLimitMs);

}  // namespace host_support
