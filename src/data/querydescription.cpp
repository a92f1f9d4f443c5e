/*
 * Writes the pieces of SQL that filter, sort and search a record source. Conditions made by
 * matchCondition and dateRangeCondition are joined with && into a filter; the clause methods turn
 * filter and order into text to follow a FROM, and bind then hands over the values. Marks are
 * matched to values by position alone, so each step that joins SQL joins the values in the same
 * order. One list of values serves both the SQLite and the server spelling.
 */
#include "data/querydescription.h"

#include "data/sqlfunctions.h"
#include "data/statement.h"

#include <algorithm>

SqlCondition SqlCondition::operator&&(const SqlCondition& other) const
{
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    // The parentheses keep an OR inside either side together: a OR b joined with c must not read
    // as a OR (b AND c).
    SqlCondition both{QStringLiteral("(%1) AND (%2)").arg(sql, other.sql), values + other.values};
    // One side with a server form is enough to need one for both; the other side lends its plain
    // sql. With neither, serverSql stays empty and on() falls back to sql.
    if (!serverSql.isEmpty() || !other.serverSql.isEmpty())
        both.serverSql = QStringLiteral("(%1) AND (%2)")
                             .arg(serverSql.isEmpty() ? sql : serverSql,
                                  other.serverSql.isEmpty() ? other.sql : other.serverSql);
    return both;
}

QString SortOrder::expression() const
{
    return QStringLiteral("coalesce(%1, '') COLLATE %2").arg(quotedIdentifier(field), collation());
}

QString SortOrder::expression(Connection connection) const
{
    if (!connection.server())
        return expression();
    const QString name = quotedIdentifier(field);
    switch (kind) {
    case SortKind::Text:
        return QStringLiteral("coalesce(%1, '') COLLATE %2")
            .arg(name, quotedIdentifier(sqlorder::serverTextCollation(*connection.server())));
    case SortKind::Number:
        return QStringLiteral("vorn_number_order(%1) COLLATE \"C\"").arg(name);
    case SortKind::Date:
        return QStringLiteral("vorn_date_order(%1) COLLATE \"C\"").arg(name);
    }
    // Reached only by a kind outside the enumerators.
    return expression();
}

QString SortOrder::collation() const
{
    // Indexed by the value of SortKind, so the names must stand in the order of its enumerators.
    static const char* const collations[] = {"vorn_text", "vorn_number", "vorn_date"};
    return QLatin1String(collations[static_cast<int>(kind)]);
}

QString QueryDescription::whereClause() const
{
    return filter.isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(filter.sql);
}

QString QueryDescription::whereClause(Connection connection) const
{
    return filter.isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(filter.on(connection));
}

namespace {

QString orderBy(const std::optional<SortOrder>& order, const QString& expression, const QString& key,
                bool reversed)
{
    // Reversing a descending sort gives ascending; without an order, reversed alone decides the
    // direction of the key.
    const bool descending = (order && order->descending) != reversed;
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    if (!order)
        return QStringLiteral(" ORDER BY %1%2").arg(key, direction);
    // %2 stands twice so that value and key run the same way; RecordSet::findKey relies on it,
    // comparing the pair (value, key) with a single < or >.
    return QStringLiteral(" ORDER BY %1%2, %3%2").arg(expression, direction, key);
}

} // namespace

QString QueryDescription::orderByClause(const QString& key, bool reversed) const
{
    return orderBy(order, order ? order->expression() : QString(), key, reversed);
}

QString QueryDescription::orderByClause(Connection connection, const QString& key, bool reversed) const
{
    return orderBy(order, order ? order->expression(connection) : QString(),
                   key.isEmpty() ? QString::fromLatin1(connection.rowKey()) : key, reversed);
}

int QueryDescription::bind(Statement& statement, int first) const
{
    // Two values from first = 1 take indexes 1 and 2, and 3 is returned for the caller's next
    // mark.
    for (const QString& value : filter.values)
        statement.bind(first++, value);
    return first;
}

namespace {

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

QString escapedForLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

SqlCondition fieldMatch(const QString& field, const TextMatch& match, const QString& text)
{
    const QString name = quotedIdentifier(field);
    if (match.matchCase) {
        if (match.wholeField)
            return {QStringLiteral("%1 = ?").arg(name), {text}};
        return {QStringLiteral("instr(%1, ?) > 0").arg(name), {text}};
    }
    // LIKE would miss other case forms beyond ASCII, such as Ä for ä.
    if (!isAscii(text))
        return {QStringLiteral("vorn_contains(%1, ?, %2)")
                    .arg(name, match.wholeField ? QStringLiteral("1") : QStringLiteral("0")),
                {text}};
    // Without the outer % signs LIKE must match the whole field; with them, 50% becomes %50\%%.
    const QString pattern =
        match.wholeField ? escapedForLike(text) : QStringLiteral("%%1%").arg(escapedForLike(text));
    return {QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(name),
            {pattern},
            QStringLiteral("%1 COLLATE \"C\" ILIKE ? ESCAPE '\\'").arg(name)};
}

} // namespace

QStringList TextMatch::textsFor(const QString& field) const
{
    // An empty field name, textMatches' default, normally gets the text alone.
    if (storedSpelling.isEmpty() || storedSpelling == text || !respelledFields.contains(field))
        return {text};
    return {text, storedSpelling};
}

SqlCondition matchCondition(const QStringList& fields, const TextMatch& match)
{
    // Both spellings grow in step, one '?' and one value for each text of each field. No fields
    // leave the condition empty, which means every row, not none.
    SqlCondition any;
    for (const QString& field : fields) {
        for (const QString& text : match.textsFor(field)) {
            const SqlCondition one = fieldMatch(field, match, text);
            const QString either = any.sql.isEmpty() ? QString() : QStringLiteral(" OR ");
            any.sql += either + one.sql;
            any.serverSql += either + (one.serverSql.isEmpty() ? one.sql : one.serverSql);
            any.values += one.values;
        }
    }
    return any;
}

bool textMatches(const QString& value, const TextMatch& match, const QString& field)
{
    // LIKE folds the case of ASCII letters only, as the SQL form does for an ASCII text.
    const Qt::CaseSensitivity sensitivity = match.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QStringList texts = match.textsFor(field);
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
        return match.wholeField ? value.compare(text, sensitivity) == 0 : value.contains(text, sensitivity);
    });
}

SqlCondition dateRangeCondition(const QString& field, const QString& from, const QString& to)
{
    // The yyyy-MM-dd form compares as text in date order; both ends are included.
    const QString key = QStringLiteral("vorn_date_key(%1)").arg(quotedIdentifier(field));
    if (!from.isEmpty() && !to.isEmpty())
        return {QStringLiteral("%1 BETWEEN ? AND ?").arg(key), {from, to}};
    if (!from.isEmpty())
        return {QStringLiteral("%1 >= ?").arg(key), {from}};
    if (!to.isEmpty())
        return {QStringLiteral("%1 <= ?").arg(key), {to}};
    return {};
}
