// The user's profile as presence-host keeps it: a folder holding the
// contacts file and, below it, the archive database the plug-in writes.
#pragma once

#include "host/standin_host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace presence_host {

struct Profile {
    std::wstring folder;      // full path, with a trailing backslash: the host's profile directory
    std::wstring database;    // the path the plug-in derives: folder + ".archive\database.sq3"
};

// The profile in the folder given (relative or Unix-style paths work too).
// Throws HostFailure (exitProfileMissing) when the folder does not exist.
Profile openProfile(const std::wstring& givenFolder);

// The host's part of the archive: makes the folder ".archive", the database
// and the table wtw_desc when they are missing, and leaves an archive that
// has the table untouched (it is only opened read-only to look).
// Throws HostFailure (exitArchiveFailed) when that fails.
void prepareArchive(const Profile& profile);

// The number of rows in wtw_desc, -1 when it cannot be read.
int64_t archiveRowCount(const Profile& profile);

// The contacts the host knows, from the profile's contacts file
// (common/contacts_file.h). No file, no contacts.
// Throws HostFailure (exitBadInput) for a malformed line.
std::vector<standin::HostContact> readContacts(const Profile& profile, bool& fileFound);

}  // namespace presence_host
