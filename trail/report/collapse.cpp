/*
 * Decides whether a report extends the open run or ends it.
 */
#include "trail/report/collapse.h"

namespace trail {

bool repeatsChange(const Change& shown, const Change& change)
{
    // Times are not compared, so a run may span days.
    return sameStoredCode(shown, change) && shown.description == change.description &&
           shown.sid == change.sid && shown.contactId == change.contactId &&
           shown.network == change.network;
}

}  // namespace trail
