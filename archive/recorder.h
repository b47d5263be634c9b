// The status change recorder: the handler of "WTW/OnProtocolEvent".
#pragma once

#include "plugin/host_api.h"

// wParam is the ProtocolEvent, lParam its payload. For a contact's status
// change it logs "%d %s" (code, description) and appends one row to
// wtw_desc; every other event is left untouched. Returns 0.
intptr_t onProtocolEvent(WPARAM wParam, LPARAM lParam, LPARAM ownerData);
