#pragma once

#include "data/connection.h"

#include "data/filedate.h"

#include <QString>
#include <optional>
#include <string_view>

struct sqlite3;

// The collations and functions that sorting, finding and filtering use in SQL, registered on one
// connection:
//   COLLATE vorn_text    the user's collation order (QCollator of the default locale; the C
//                        locale compares code points, as SQLite's BINARY does)
//   COLLATE vorn_number  exact decimal order of number texts ("10" after "9", any number of
//                        digits); empty texts first, then numbers, then the other texts
//   COLLATE vorn_date    date order of texts that read as dates (readFileDate, in the default
//                        locale); empty first, dates, then the others
//   vorn_contains(text, needle, whole)  case-insensitive for every script: 1 when text contains
//                        needle (whole: equals it), else 0
//   vorn_date_key(text)  the date a text reads as, as "yyyy-MM-dd", or NULL
//   vorn_month_key(text) the month of that date as the integer yyyymm, or NULL
// Registering again takes the default locale anew (tests switch it).
void registerSqlFunctions(sqlite3* connection);
// The same for a connection of either kind. A server book has these as functions of its own
// (data/serverfunctions.h); there this readies the session for the default locale
// (serverlayout::prepareSession).
void registerSqlFunctions(Connection connection);

namespace sqlorder {

// The pieces of the collations, for their tests.
int compareNumbers(std::string_view left, std::string_view right);
int compareDates(std::string_view left, std::string_view right, SlashedDateOrder order);
// The date a text reads as (readFileDate), as yyyymmdd.
std::optional<int> dateKey(std::string_view text, SlashedDateOrder order);

// The collation of a server book that sorts texts as vorn_text does in the default locale: ICU's
// collation of the locale's language ("de-x-icu"), "C" in the C locale. Looked up once per server
// and locale.
QString serverTextCollation(const ServerConnection& server);

} // namespace sqlorder
