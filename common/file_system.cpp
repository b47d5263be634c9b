/*
 * Wraps the Windows file calls for paths, reading and temporary folders. Failures come back as
 * plain results instead of exceptions carrying error codes, and makeTempFolder relies on
 * removeTree to start from an empty folder.
 */
#include "common/file_system.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace host_support {

std::wstring fullPath(const std::wstring& path)
{
    // With no buffer the call returns the size including the final zero; the second call returns
    // the length without it. "C:\a" needs 5 and then gives 4, so a length below needed means
    // success.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<wchar_t> buffer(needed);
    const DWORD length = GetFullPathNameW(path.c_str(), needed, buffer.data(), nullptr);
    return length && length < needed ? std::wstring(buffer.data(), length) : path;
}

std::wstring withTrailingBackslash(std::wstring folder)
{
    if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/'))
        folder += L'\\';
    return folder;
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool readFile(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes marks the end of the file.
        if (read == 0)
            break;
        bytes.append(chunk.data(), read);
    }
    CloseHandle(file);
    return ok;
}

std::wstring makeTempFolder(const std::wstring& area, const std::wstring& name)
{
    // The counter keeps folders of one process apart, also across threads; the process id
    // separates processes.
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + area + L"\\";
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring folder = root + name + L"-" + std::to_wstring(GetCurrentProcessId()) +
                                L"-" + std::to_wstring(counter++) + L"\\";
    // Windows reuses process ids, so an earlier run may have left a folder of this very name.
    removeTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void removeTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    // The pattern is appended directly, which is why folder must end in a backslash.
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Without this skip the recursion would go round in the folder itself and climb into
            // its parent.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path + L"\\");
            } else {
                // DeleteFileW refuses read-only files, so the attribute is cleared first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    // A directory must be empty to be removed, so this comes after its contents and after the
    // search handle is closed.
    RemoveDirectoryW(folder.substr(0, folder.size() - 1).c_str());
}

}  // namespace host_support
