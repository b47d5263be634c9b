// Every statement the plug-in runs: the three that touch the archive table
// wtw_desc, the question for the database's encoding, and the recorder's
// transaction around its inserts. Values are always bound to the '?'
// parameters: no value ever becomes SQL text.
// The table itself is the host's; the plug-in never creates or alters it.
#pragma once

namespace statements {

// contact_id, contact_net, contact_net_sid, status_code, desc_text,
// change_date, filled by position.
inline constexpr char insertStatusChange[] = "INSERT INTO wtw_desc VALUES (?,?,?,?,?,?)";

inline constexpr char selectContacts[] =
    "SELECT DISTINCT contact_id,contact_net,contact_net_sid FROM wtw_desc ORDER BY contact_id";

// One bound value: the contact id. Rows come in the order they were stored,
// their values in the order of page/history_columns.h.
inline constexpr char selectContactHistory[] =
    "SELECT status_code,desc_text,change_date FROM wtw_desc WHERE contact_id=?";

// The database's text encoding: "UTF-8", "UTF-16le" or "UTF-16be".
inline constexpr char selectEncoding[] = "PRAGMA encoding";

// The recorder's transaction: the kept changes and the new one go in
// together, the write lock taken before the first of them.
inline constexpr char beginWrite[] = "BEGIN IMMEDIATE";
inline constexpr char commitWrite[] = "COMMIT";
inline constexpr char rollBackWrite[] = "ROLLBACK";

}  // namespace statements
