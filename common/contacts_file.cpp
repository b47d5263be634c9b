/*
 * Turns the contacts file into a list of contacts, stopping at the first malformed line. A missing
 * file is not a problem: it comes back with found false and nothing else set.
 */
#include "common/contacts_file.h"

#include "common/file_system.h"
#include "common/text.h"

namespace host_support {

std::wstring contactsPath(const std::wstring& profileDirectory)
{
    return profileDirectory + contactsFileName;
}

ContactsFile readContactsFile(const std::wstring& path, const std::string& shownName)
{
    ContactsFile file;
    file.found = isFile(path);
    if (!file.found)
        return file;
    std::vector<TextRecord> records;
    if (!readTextRecords(path, records)) {
        file.problem = FileProblem{shownName, 0, "cannot be read"};
        file.kind = ContactsProblem::unreadable;
        return file;
    }
    for (const TextRecord& record : records) {
        // Drops the contacts gathered so far, so that a caller never sees a partial list, and
        // returns a copy of file as it stands at that moment.
        auto malformed = [&](ContactsProblem kind, const std::string& what) {
            file.problem = FileProblem{shownName, record.lineNumber, what};
            file.kind = kind;
            file.contacts.clear();
            return file;
        };
        SplitLine line;
        if (!splitFields(record.text, 3, line) || line.rest.empty())
            return malformed(ContactsProblem::notFourFields,
                             "expected: contact id, network, sid, display name");
        Contact contact;
        // The strict conversion is used so that invalid bytes are reported instead of turning into
        // U+FFFD.
        if (!wideFromUtf8(line.fields[0], contact.id) ||
            !wideFromUtf8(line.fields[1], contact.network) ||
            !wideFromUtf8(line.rest, contact.displayName))
            return malformed(ContactsProblem::notUtf8, "not UTF-8 text");
        if (!parseInt32(line.fields[2], contact.sid)) {
            // Set before malformed is called, since the copy it returns must already hold the sid.
            file.badSid = line.fields[2];
            return malformed(ContactsProblem::badSid,
                             "the sid \"" + line.fields[2] + "\" is not a 32-bit integer");
        }
        file.contacts.push_back(contact);
    }
    return file;
}

}  // namespace host_support
