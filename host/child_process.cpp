#include "host/child_process.h"

#include "host/command_line.h"

namespace host_support {

UniqueHandle startProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                          ChildConsole console, HANDLE input, HANDLE output, HANDLE error)
{
    std::wstring line = commandLine(program, arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process = {};
    const DWORD flags = console == ChildConsole::hidden   ? CREATE_NO_WINDOW
                        : console == ChildConsole::window ? CREATE_NEW_CONSOLE
                                                          : 0;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        nullptr, &startup, &process))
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

}  // namespace host_support
