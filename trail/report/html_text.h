// Text into HTML: every text of the archive or the user goes through here
// on its way into the report, in element content and in quoted attribute
// values alike.
#pragma once

#include <ostream>
#include <string_view>

namespace trail {

// Writes text (UTF-8) with & < > " ' as character references, so that it
// can stand in element content and in an attribute value quoted with
// either quote. Bytes that are no valid UTF-8, and control characters
// other than tab and line ends (which HTML does not allow in a document),
// become U+FFFD, so whatever a row holds cannot break the page.
void writeHtmlText(std::ostream& out, std::string_view text);

}  // namespace trail
