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
// inheritable and keeps. Returns the process's handle, or null when the
// program cannot start (GetLastError says why).
UniqueHandle startProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    ChildConsole console, HANDLE input, HANDLE output, HANDLE error);

// The same with standard input and output on NUL and standard error into
// errorFile, made anew, or on NUL too when errorFile is empty.
UniqueHandle startProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    ChildConsole console, const std::wstring& errorFile = {});

// Waits until the process has ended and returns its exit code (0xffffffff
// when that cannot be read).
DWORD waitForExitCode(HANDLE process);

}  // namespace host_support
