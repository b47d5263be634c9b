// The status change recorder: the handler of "WTW/OnProtocolEvent".
#pragma once

#include "plugin/host_api.h"

#include <cstddef>

// How many changes that found the archive busy are kept to be stored
// later, and how many bytes of text they hold in all (their descriptions,
// ids, network names and archive paths, in UTF-16): beyond either bound the
// oldest is dropped, with a line in the host log.
inline constexpr size_t keptChangesCapacity = 10000;
inline constexpr size_t keptTextCapacity = 16 * 1024 * 1024;

// wParam is the ProtocolEvent, lParam its payload. For a contact's status
// change it logs "%d %s" (code, description) and appends one row to
// wtw_desc, after the changes of that archive kept from earlier, which go
// first, oldest first; a change that finds the archive busy or locked is
// kept for the next one. Every other event is left untouched. Returns 0.
intptr_t onProtocolEvent(WPARAM wParam, LPARAM lParam, LPARAM ownerData);

// Returns once no call of the host's is inside onProtocolEvent. Once the
// recorder is unhooked no call arrives any more, and each call returns
// within its budget (archiveBusyTimeoutMs from its arrival) and the host's
// own log calls: so the wait is bounded by that too.
void waitForCallsInFlight();

// The last attempt at the kept changes, once no more can arrive (the
// recorder is unhooked and no call is in flight); logs how many could not
// be stored, and forgets them. Does nothing when none is kept.
void storeKeptChanges();
