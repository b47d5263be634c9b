// The status change recorder: the handler of "WTW/OnProtocolEvent".
#pragma once

#include "plugin/host_api.h"

#include <cstddef>

// How many changes that found the archive busy are kept to be stored
// later; beyond that the oldest is dropped, with a line in the host log.
inline constexpr size_t keptChangesCapacity = 10000;

// wParam is the ProtocolEvent, lParam its payload. For a contact's status
// change it logs "%d %s" (code, description) and appends one row to
// wtw_desc, after the changes kept from earlier, which go first; a change
// that finds the archive busy or locked is kept for the next one. Every
// other event is left untouched. Returns 0.
intptr_t onProtocolEvent(WPARAM wParam, LPARAM lParam, LPARAM ownerData);

// The last attempt at the kept changes, once no more can arrive (the
// recorder is unhooked); logs how many could not be stored, and forgets
// them. Does nothing when none is kept.
void storeKeptChanges();
