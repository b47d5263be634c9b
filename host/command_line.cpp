/*
 * Quotes a program and its arguments one by one and joins them with blanks, so that the child's C
 * runtime can split them again.
 */
#include "host/command_line.h"

namespace host_support {

std::wstring quotedArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of n before a quote becomes 2n+1, so 1 becomes 3; before other characters it stays
        // n.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    std::wstring line = quotedArgument(program);
    for (const std::wstring& argument : arguments)
        line += L" " + quotedArgument(argument);
    return line;
}

}  // namespace host_support
