#pragma once

#include <QString>

namespace exchange {

// "1 row", "2 rows": how the messages of imports and exports count.
inline QString rowCount(qint64 rows)
{
    return rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
}

// The verb that goes with a count of rows as the subject of a sentence.
inline QString wasOrWere(qint64 rows)
{
    return rows == 1 ? QStringLiteral("was") : QStringLiteral("were");
}

} // namespace exchange
