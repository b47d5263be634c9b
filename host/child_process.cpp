#include "host/child_process.h"

#include "host/command_line.h"

#include <algorithm>

namespace host_support {

UniqueHandle startProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                          ChildConsole console, HANDLE input, HANDLE output, HANDLE error)
{
    std::wstring line = commandLine(program, arguments);
    // The handles the child inherits, each once and only those that can be
    // inherited: CreateProcess refuses a list with any other.
    std::vector<HANDLE> inherited;
    for (HANDLE handle : {input, output, error}) {
        DWORD handleFlags = 0;
        if (handle && handle != INVALID_HANDLE_VALUE &&
            std::find(inherited.begin(), inherited.end(), handle) == inherited.end() &&
            GetHandleInformation(handle, &handleFlags) && (handleFlags & HANDLE_FLAG_INHERIT))
            inherited.push_back(handle);
    }
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<unsigned char> listMemory(listSize);
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize))
        return nullptr;
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = error;
    startup.lpAttributeList = list;
    const DWORD flags = console == ChildConsole::hidden   ? CREATE_NO_WINDOW
                        : console == ChildConsole::window ? CREATE_NEW_CONSOLE
                                                          : 0;
    PROCESS_INFORMATION process = {};
    const bool started =
        (inherited.empty() ||
         UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                   inherited.size() * sizeof(HANDLE), nullptr, nullptr)) &&
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, !inherited.empty(),
                       flags | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                       &process);
    // GetLastError stays that of the step that failed.
    const DWORD lastError = GetLastError();
    DeleteProcThreadAttributeList(list);
    SetLastError(lastError);
    if (!started)
        return nullptr;
    CloseHandle(process.hThread);
    return UniqueHandle(process.hProcess);
}

UniqueHandle startProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                          ChildConsole console, const std::wstring& errorFile)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const UniqueHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, 0, nullptr));
    UniqueHandle errorsFile;
    if (!errorFile.empty())
        errorsFile.reset(CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    HANDLE errors = errorFile.empty() ? nul.get() : errorsFile.get();
    UniqueHandle process;
    if (nul.get() != INVALID_HANDLE_VALUE && errors != INVALID_HANDLE_VALUE)
        process = startProgram(program, arguments, console, nul.get(), nul.get(), errors);
    // The child holds its own copies now; GetLastError stays that of the
    // step that failed.
    const DWORD lastError = GetLastError();
    errorsFile.reset();
    SetLastError(lastError);
    return process;
}

DWORD waitForExitCode(HANDLE process)
{
    DWORD exitCode = 0;
    // Never 0 for a child whose end could not be read.
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process, &exitCode))
        exitCode = 0xffffffff;
    return exitCode;
}

namespace {

// Reads what the pipe holds now, without waiting for more. False once the
// pipe is closed and empty.
bool readWhatIsThere(HANDLE pipe, std::string& text)
{
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return false;
        if (available == 0)
            return true;
        char chunk[4096];
        DWORD read = 0;
        if (!ReadFile(pipe, chunk, std::min<DWORD>(available, sizeof chunk), &read, nullptr))
            return false;
        text.append(chunk, read);
    }
}

}  // namespace

ProgramRun runProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      ChildConsole console, HANDLE input, DWORD timeLimitMs)
{
    ProgramRun run;
    // Room for what a program says in a moment, so that it seldom waits on
    // a full pipe between two looks.
    const DWORD pipeSize = 64 * 1024;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, pipeSize)) {
        run.error = GetLastError();
        return run;
    }
    const UniqueHandle output(outRead);
    UniqueHandle outputEnd(outWrite);
    if (!CreatePipe(&errRead, &errWrite, &inherit, pipeSize)) {
        run.error = GetLastError();
        return run;
    }
    const UniqueHandle errors(errRead);
    UniqueHandle errorsEnd(errWrite);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    const UniqueHandle process = startProgram(program, arguments, console, input, outWrite, errWrite);
    run.error = process ? 0 : GetLastError();
    // Only the child's copies of the write ends stay open.
    outputEnd.reset();
    errorsEnd.reset();
    if (!process)
        return run;
    run.started = true;

    const ULONGLONG deadline = GetTickCount64() + timeLimitMs;
    bool outputOpen = true, errorsOpen = true;
    for (;;) {
        // Looked at before the pipes are read: everything it wrote before it
        // ended is in them then.
        const bool ended = WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
        if (outputOpen)
            outputOpen = readWhatIsThere(output.get(), run.output);
        if (errorsOpen)
            errorsOpen = readWhatIsThere(errors.get(), run.errors);
        if (ended)
            break;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            TerminateProcess(process.get(), 0xffffffff);
            WaitForSingleObject(process.get(), 10000);
            run.endedByUs = true;
            readWhatIsThere(output.get(), run.output);
            readWhatIsThere(errors.get(), run.errors);
            break;
        }
        // Both pipes closed: nothing more to read, only its end to wait for.
        const ULONGLONG left = deadline - now;
        WaitForSingleObject(process.get(),
                            static_cast<DWORD>(outputOpen || errorsOpen ? std::min<ULONGLONG>(5, left) : left));
    }
    if (!GetExitCodeProcess(process.get(), &run.exitCode))
        run.exitCode = 0xffffffff;
    return run;
}

}  // namespace host_support
