// What the tests know of the platform they run on.
#pragma once

namespace page_support {

// Whether the program runs under Wine (its ntdll exports wine_get_version).
// Only for naming a platform difference that a test cannot show there.
bool runningUnderWine();

}  // namespace page_support
