#pragma once

#include <QStringList>

// What a book on a PostgreSQL server has in place of the collations and functions that the program
// registers on a file's connection (sqlfunctions.h, exactsum.h), as SQL and PL/pgSQL functions of
// the book's own schema, under the file's names where the SQL naming them can be the same:
//   instr, vorn_contains, vorn_date_key, vorn_month_key, vorn_decimal_sum   as on a file
//   vorn_number_order(text), vorn_date_order(text)   sort keys (COLLATE "C") in the order of the
//                        file's collations vorn_number and vorn_date, which a server cannot define
//   COLLATE vorn_text    ICU's root order; the program's sorts name the ICU collation of the user's
//                        language instead (sqlorder::serverTextCollation)
// Dates read slashed month first where the session's setting vorn.slashed_dates is 'month'
// (registerSqlFunctions sets it from the user's locale).
namespace serverlayout {

// The function that marks a book holding these functions, in this form: a book made before them,
// or with an older form, gets them anew when a connection first sorts or finds on it.
inline constexpr char functionsMarker[] = "vorn_functions_3";

// The statements that make them, or make them anew over an older form.
QStringList functionStatements();

} // namespace serverlayout
