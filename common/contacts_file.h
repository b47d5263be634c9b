// The contacts the host knows, from the profile's contacts file: one line
// per contact, "id network sid display name", fields separated by blanks,
// the display name the rest of the line. Blank lines and lines whose first
// non-blank character is '#' are comments.
#pragma once

#include "common/text_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host_support {

inline constexpr wchar_t contactsFileName[] = L"contacts.txt";

// The contacts file of a profile directory (with its trailing backslash).
std::wstring contactsPath(const std::wstring& profileDirectory);

struct Contact {
    std::wstring id;
    std::wstring network;
    int32_t sid = 0;
    std::wstring displayName;
};

// What is wrong with a contacts file, for a program that says it in words
// of its own: the problem's line number, and the sid as written.
enum class ContactsProblem { none, unreadable, notFourFields, notUtf8, badSid };

struct ContactsFile {
    bool found = false;                   // false: no such file, no contacts
    std::vector<Contact> contacts;        // in file order
    std::optional<FileProblem> problem;   // the file cannot be read, or a line is malformed
    ContactsProblem kind = ContactsProblem::none;
    std::string badSid;                   // for ContactsProblem::badSid
};

// Reads the file at path; shownName names it in the problem. A problem
// leaves contacts empty.
ContactsFile readContactsFile(const std::wstring& path, const std::string& shownName);

}  // namespace host_support
