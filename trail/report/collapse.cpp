#include "trail/report/collapse.h"

namespace trail {

bool repeatsGroup(const RepeatGroup& group, const Change& change)
{
    const Change& shown = group.first;
    return sameStoredCode(shown, change) && shown.description == change.description &&
           shown.sid == change.sid && shown.contactId == change.contactId &&
           shown.network == change.network;
}

}  // namespace trail
