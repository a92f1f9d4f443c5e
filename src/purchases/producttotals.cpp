/*
 * Adds up stored product totals exactly, then derives the projected figures and the note on totals
 * left out. Texts from a table query or a filtered record set go one by one into ProductSummer,
 * which counts them and passes them to ExactSum; result() joins the partial sums at the end.
 * totalsOfAllProducts multiplies that sum out and attaches the note.
 */
#include "purchases/producttotals.h"

#include "data/database.h"
#include "data/querydescription.h"
#include "data/recordset.h"
#include "data/statement.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <string_view>

namespace {

// A plain term stays below 10^18 and 128 signed bits reach about 1.7 * 10^38, so some 10^20 terms
// fit before a partial sum could overflow.
__extension__ typedef __int128 Wide;

// Sums decimal texts exactly. A plain text of at most 18 digits ("12.5", " 7.5", "-6") is
// added as an integer into the sum of its scale, which keeps a million totals fast; any other
// text goes through Decimal::parse, so both paths accept exactly the same numbers.
class ExactSum
{
public:
    explicit ExactSum(const QLocale& locale) : locale(locale)
    {
        // Texts are scanned byte by byte, so only a one-character ASCII separator can be matched
        // there. With any other, the fast path knows just the period.
        const QString point = locale.decimalPoint();
        regionalPoint =
            point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
    }

    enum Added { Taken, Unreadable, OutOfRange };

    Added add(std::string_view text)
    {
        if (text.empty())
            return Taken;
        if (addPlain(text))
            return Taken;
        const QString written = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        if (written.trimmed().isEmpty())
            return Taken; // blanks only: an empty total
        const std::optional<Decimal> term = Decimal::parse(written, locale);
        if (!term)
            return Unreadable;
        // The old sum stays in place when the new one is out of range.
        const std::optional<Decimal> sum = others.added(*term);
        if (!sum)
            return OutOfRange;
        others = *sum;
        return Taken;
    }

    std::optional<Decimal> total() const
    {
        Decimal sum = others;
        for (int scale = 0; scale < maxPlainDigits + 1; ++scale) {
            if (byScale[scale] == 0)
                continue;
            // wideText writes a period, hence the C locale here whatever locale the terms were
            // read in.
            const std::optional<Decimal> part = Decimal::parse(wideText(byScale[scale], scale), QLocale::c());
            if (!part)
                return std::nullopt;
            const std::optional<Decimal> next = sum.added(*part);
            if (!next)
                return std::nullopt;
            sum = *next;
        }
        return sum;
    }

private:
    static constexpr int maxPlainDigits = 18;

    static bool isBlank(char c) { return c == ' ' || c == '\t'; }

    // Changes byScale only once the whole text has been accepted, so after false the caller can
    // parse the same text again without counting it twice.
    bool addPlain(std::string_view text)
    {
        size_t begin = 0;
        size_t end = text.size();
        while (begin < end && isBlank(text[begin]))
            ++begin;
        while (end > begin && isBlank(text[end - 1]))
            --end;
        bool negative = false;
        if (begin < end && (text[begin] == '-' || text[begin] == '+')) {
            negative = text[begin] == '-';
            ++begin;
        }
        qint64 mantissa = 0;
        int digits = 0;
        int scale = -1; // -1 until the separator is met
        for (size_t i = begin; i < end; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                // Eighteen digits stay below 10^18 and fit a qint64. Leading zeros count towards
                // the limit too.
                if (++digits > maxPlainDigits)
                    return false;
                mantissa = mantissa * 10 + (c - '0');
                if (scale >= 0)
                    ++scale;
            } else if ((c == '.' || c == regionalPoint) && scale < 0) {
                // A second separator finds scale already set and ends in the rejecting branch.
                scale = 0;
            } else {
                return false;
            }
        }
        // Blanks, a lone sign or a lone separator get this far without a digit.
        if (digits == 0)
            return false;
        // "12.5" adds 125 to byScale[1]; "-6" has no separator and adds -6 to byScale[0]. The
        // scale cannot exceed the digit count, so the index stays within the array.
        byScale[std::max(scale, 0)] += negative ? -Wide(mantissa) : Wide(mantissa);
        return true;
    }

    static QString wideText(Wide value, int scale)
    {
        const bool negative = value < 0;
        QString digits;
        for (Wide rest = negative ? -value : value; rest != 0; rest /= 10)
            digits.prepend(QChar(static_cast<char16_t>(u'0' + static_cast<int>(rest % 10))));
        // Pads until a digit stands before the point: 5 at scale 2 becomes "005", then "0.05".
        while (digits.size() <= scale)
            digits.prepend(u'0');
        if (scale > 0)
            digits.insert(digits.size() - scale, u'.');
        return negative ? u'-' + digits : digits;
    }

    // Held by reference: the locale must outlive the sum.
    const QLocale& locale;
    char regionalPoint;
    std::array<Wide, maxPlainDigits + 1> byScale{};
    Decimal others;
};

} // namespace

struct ProductSummer::State
{
    // Declared before sum, which keeps a reference to it; members are built in this order and
    // destroyed in reverse.
    const QLocale locale = QLocale::c(); // stored totals read alike under every regional setting
    ExactSum sum{locale};
    bool inRange = true;
    ProductSummary summary;
};

ProductSummer::ProductSummer() : state(std::make_unique<State>())
{
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
ProductSummer::~ProductSummer() = default;

// One product's total: counted, added while the sum is in range, and the first unreadable one
// remembered.
void ProductSummer::add(std::string_view text)
{
    ProductSummary& summary = state->summary;
    ++summary.count;
    // Once the sum has left the range, later texts are only counted.
    if (!state->inRange)
        return;
    switch (state->sum.add(text)) {
    case ExactSum::Taken:
        break;
    case ExactSum::OutOfRange:
        state->inRange = false;
        break;
    case ExactSum::Unreadable:
        // True for the first unreadable text alone. The count already includes this row, which
        // makes the row number 1-based.
        if (summary.unreadable++ == 0) {
            summary.firstUnreadableRow = summary.count;
            summary.firstUnreadableText =
                QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min<size_t>(text.size(), 60)));
        }
        break;
    }
}

ProductSummary ProductSummer::result() const
{
    ProductSummary summary = state->summary;
    if (state->inRange)
        summary.total = state->sum.total();
    return summary;
}

ProductSummary summarizeProducts(const Database& database)
{
    return summarizeProducts(database, SqlCondition{});
}

ProductSummary summarizeProducts(const Database& database, const SqlCondition& filter)
{
    // The condition's text and its bound values come from the same filter, and the values must be
    // bound before the first step. An empty condition serves the unfiltered overload.
    Statement totals(database.handle(), QStringLiteral("SELECT \"Total Price of product\" FROM product") +
                                            QueryDescription{filter, {}}.whereClause());
    QueryDescription{filter, {}}.bind(totals);
    // The texts are read as bytes, without a QString each.
    ProductSummer summer;
    while (totals.step())
        summer.add(totals.utf8(0));
    return summer.result();
}

ProductSummary summarizeShownProducts(const RecordSet& products)
{
    ProductSummer summer;
    // Row numbers in the summary follow the order in which the record set hands the values over.
    products.forEachFilteredValue(products.fieldIndex(QStringLiteral("Total Price of product")),
                                  [&](std::string_view total) { summer.add(total); });
    return summer.result();
}

TotalFigures projectTotal(const std::optional<Decimal>& total)
{
    if (!total)
        return {};
    // Each projection multiplies the total itself, so one can be missing while a smaller one is
    // there. A total of 2.50 gives 10, 120 and 1200.
    return TotalFigures{total, total->multiplied(Decimal::fromInt(4)),
                        total->multiplied(Decimal::fromInt(48)), total->multiplied(Decimal::fromInt(480)),
                        QString()};
}

TotalFigures totalsOfAllProducts(const Database& database)
{
    const ProductSummary summary = summarizeProducts(database);
    TotalFigures figures = projectTotal(summary.total);
    figures.leftOut = leftOutNote(summary);
    return figures;
}

QString leftOutNote(const ProductSummary& summary)
{
    if (summary.unreadable == 0)
        return QString();
    // The stored text is filled in last, so a "%1" inside it is not taken for a place marker; the
    // same holds for the longer note below.
    const QString first =
        QStringLiteral("row %1: \"%2\"").arg(summary.firstUnreadableRow).arg(summary.firstUnreadableText);
    if (summary.unreadable == 1)
        return QStringLiteral("Leaves out 1 total that is not a number (%1).").arg(first);
    return QStringLiteral("Leaves out %1 totals that are not numbers (the first in %2).")
        .arg(summary.unreadable)
        .arg(first);
}

QString figureText(const std::optional<Decimal>& figure, const QLocale& locale)
{
    return figure ? figure->toRegionalText(locale) : QStringLiteral("too large to be added up exactly");
}
