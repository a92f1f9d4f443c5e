#pragma once

#include "data/connection.h"
#include "data/decimal.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

// Sums decimal texts exactly: the one adding-up of the totals window, the product list and the
// reports. A plain text of at most 18 digits ("12.5", " 7.5", "-6") is added as an integer into
// the sum of its scale, which keeps a million totals fast; any other text goes through
// Decimal::parse, so both paths accept exactly the same numbers. Empty texts (blanks only) add 0.
class ExactSum
{
public:
    // The locale whose decimal separator the texts use; QLocale::c() for the stored form.
    explicit ExactSum(const QLocale& locale = QLocale::c());

    enum Added { Taken, Unreadable, OutOfRange };
    Added add(std::string_view text);
    // The sum of the texts taken; nullopt when it leaves the decimal range.
    std::optional<Decimal> total() const;

private:
    static constexpr int maxPlainDigits = 18;
    __extension__ typedef __int128 Wide;

    bool addPlain(std::string_view text);
    static QString wideText(Wide value, int scale);

    QLocale locale;
    char regionalPoint;
    std::array<Wide, maxPlainDigits + 1> byScale{};
    Decimal others;
};

// What the SQL sum left out over one statement: stored totals that are no number, and groups
// whose sum left the decimal range (their sum is NULL).
struct SqlSumReport
{
    qint64 unreadable = 0;
    QString firstUnreadable; // its text, at most 60 characters
    qint64 outOfRange = 0;
};

// vorn_decimal_sum(text): the exact sum of the stored amounts of a group as canonical decimal text
// (an ExactSum in the stored form), NULL when it leaves the decimal range; texts that are no number
// are left out and counted in the report. Registered on the connection while the object lives; a
// server book has the function of its own (serverfunctions.h), which leaves such texts out
// uncounted: there the object readies the session (registerSqlFunctions).
class SqlDecimalSum
{
public:
    SqlDecimalSum(Connection connection, SqlSumReport& report);
    ~SqlDecimalSum();
    SqlDecimalSum(const SqlDecimalSum&) = delete;
    SqlDecimalSum& operator=(const SqlDecimalSum&) = delete;

private:
    sqlite3* connection;
};
