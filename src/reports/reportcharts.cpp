/*
 * Turns the computed report figures into Qt charts, one builder a chart. Each builder places its
 * bars or points by rounded double positions, while the tool tips give the exact decimal amounts
 * in the locale's writing. A series and its axis both have to be in the chart before attachAxis
 * can join them, so the builders add them first and set the range afterwards. The monthly charts
 * are cut to their latest months and labelled so that no two months read alike, and the balance
 * line is thinned to the pixel width before it is drawn.
 */
#include "reports/reportcharts.h"

#include "reports/linereduction.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QDateTimeAxis>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSet>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <memory>

namespace reports {

namespace {

// Positions only: the exact figure is kept for the tool tip and the table.
double position(const std::optional<Decimal>& amount)
{
    return amount ? amount->toCanonicalText().toDouble() : 0.0;
}

QString regional(const std::optional<Decimal>& amount, const QLocale& locale)
{
    return amountText(amount, AmountForm::Regional, locale);
}

QChart* newChart(const QString& title, const QLocale& locale)
{
    // The chart is made without a parent, so whoever calls a builder receives it unowned and has
    // to place it in a view or delete it.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setLocale(locale);
    chart->setLocalizeNumbers(true);
    // Without animation the chart has its final shape at once, also when it is painted straight
    // after it is built.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QValueAxis* amountAxis(QChart* chart, Qt::Alignment alignment)
{
    auto* axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%.2f"));
    // addAxis hands the axis to the chart, which deletes it; the pointer returned is for attaching
    // series and setting the range.
    chart->addAxis(axis, alignment);
    return axis;
}

// The bar's exact figure while the pointer rests on it.
void showTips(QBarSet* set, std::function<QString(int)> text)
{
    // The set is also the context of the connection, so the lambda and all it captured go when the
    // set does. The text function therefore has to own what it reads, or point to something that
    // outlives the set.
    QObject::connect(set, &QBarSet::hovered, set, [text = std::move(text)](bool status, int index) {
        if (status)
            QToolTip::showText(QCursor::pos(), text(index));
        else
            QToolTip::hideText();
    });
}

// The nearest point's exact figure while the pointer rests on a point or the line.
void showTips(QXYSeries* series, std::function<QString(const QPointF&)> text)
{
    QObject::connect(series, &QXYSeries::hovered, series,
                     [text = std::move(text)](const QPointF& point, bool state) {
                         if (state)
                             QToolTip::showText(QCursor::pos(), text(point));
                         else
                             QToolTip::hideText();
                     });
}

double dayPosition(const QDate& date)
{
    // Noon local time rather than midnight: where clocks change at midnight that hour may not
    // exist, and an hour's shift from noon still leaves the point on its own day.
    return static_cast<double>(QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch());
}

// A date axis from first to last (positions of dayPosition), a day more each side: months and
// years where it spans many months, days where it spans a few; five dates, so that they never
// run into each other.
QDateTimeAxis* dateAxis(QChart* chart, double first, double last, const QLocale& locale)
{
    auto* axis = new QDateTimeAxis;
    const double day = 24.0 * 3600 * 1000;
    QString dayFormat = locale.dateFormat(QLocale::ShortFormat);
    dayFormat.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    // January to the end of June, about 180 days, is labelled by month; January to the start of
    // May, about 120 days, by day.
    axis->setFormat(last - first > 150 * day ? QStringLiteral("MMM yyyy") : dayFormat);
    axis->setTickCount(5);
    // The extra day each side also gives a single date a range: first equal to last becomes an
    // axis two days wide instead of an empty one.
    axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first - day)),
                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last + day)));
    chart->addAxis(axis, Qt::AlignBottom);
    return axis;
}

// The months under bars: slanted where there are more than a few, so that none is cut short.
QBarCategoryAxis* monthAxis(const QStringList& months)
{
    auto* axis = new QBarCategoryAxis;
    axis->append(months);
    if (months.size() > 12)
        axis->setLabelsAngle(-45);
    return axis;
}

// A few points of the way past each end, so that the first and last point are not on the frame.
void widen(QValueAxis* axis, double low, double high)
{
    // A single price, or several equal ones, would leave the axis without height. A price of 2.30
    // becomes 1.30 to 3.30 before the margin is added.
    if (low == high) {
        low -= 1;
        high += 1;
    }
    // Amounts from 0.10 to 10.10 have a margin of 0.50: the upper end becomes 10.60, and the lower
    // one stops at 0 instead of -0.40.
    const double margin = (high - low) * 0.05;
    // Amounts that are all positive keep their axis above zero.
    axis->setRange(low >= 0 ? std::max(0.0, low - margin) : low - margin, high + margin);
    // Rounds the range just set to even tick steps, so it has to follow setRange.
    axis->applyNiceNumbers();
}

} // namespace

QString monthLabel(MonthKey month, const QLocale& locale)
{
    return locale.toString(monthStart(month), QStringLiteral("MMM yyyy"));
}

std::vector<MonthKey> chartedMonths(const std::vector<MonthKey>& months, size_t limit)
{
    // Takes the last entries, which are the latest months as long as the list ascends: 30 months
    // with a limit of 24 lose the first 6. The size is compared first because the unsigned
    // subtraction would wrap round for a shorter list.
    const size_t first = months.size() > limit ? months.size() - limit : 0;
    return std::vector<MonthKey>(months.begin() + static_cast<std::ptrdiff_t>(first), months.end());
}

namespace {

// The months in the format, or nothing where two would read alike: a bar axis takes equal labels
// for one category.
QStringList distinctLabels(const std::vector<MonthKey>& months, const QLocale& locale,
                           const std::function<QString(size_t)>& format)
{
    QStringList labels;
    for (size_t i = 0; i < months.size(); ++i)
        labels.append(locale.toString(monthStart(months[i]), format(i)));
    // A set drops duplicates, so a smaller size means that two labels were equal. The empty list
    // tells the caller to try a longer format; it is also the result for no months at all.
    return QSet<QString>(labels.begin(), labels.end()).size() == labels.size() ? labels : QStringList();
}

} // namespace

QStringList monthBarLabels(const std::vector<MonthKey>& months, const QLocale& locale)
{
    if (months.size() <= 6)
        return distinctLabels(months, locale, [](size_t) { return QStringLiteral("MMM yyyy"); });
    // Many months name their year at the first and at each January.
    const QStringList named = distinctLabels(months, locale, [&](size_t i) {
        // The last two digits of a MonthKey are the month, so 1 is January. From November 2025 the
        // labels run "Nov 25", "Dec", "Jan 26", "Feb". With fourteen months in a row the second
        // December would read like the first, and the fallback below gives every month its year.
        return i == 0 || months[i] % 100 == 1 ? QStringLiteral("MMM yy") : QStringLiteral("MMM");
    });
    return !named.isEmpty() ? named
                            : distinctLabels(months, locale, [](size_t) { return QStringLiteral("MMM yy"); });
}

QChart* spendingByMonthChart(const SpendingByMonth& spending, const QLocale& locale)
{
    QChart* chart = newChart(QStringLiteral("Spending by month"), locale);
    auto* series = new QStackedBarSeries;
    const std::vector<MonthKey> charted = chartedMonths(spending.months);
    const QStringList months = monthBarLabels(charted, locale);
    double highest = 0;
    // The sets of one month are drawn on top of each other, so the axis has to reach their sum and
    // not the largest single amount: 120 and 80 in one month need 200, which makes the range 0 to
    // 210 before rounding.
    std::vector<double> heights(charted.size(), 0.0);
    for (const QString& stack : stacks(spending)) {
        auto* set = new QBarSet(stack.isEmpty() ? QStringLiteral("(no category)") : stack);
        QStringList tips;
        // Each set gets one value and one tip for each charted month, even where the stack has no
        // amount in it. Skipping a month would move the later bars under the wrong labels and give
        // them the wrong tips.
        for (size_t i = 0; i < charted.size(); ++i) {
            const std::optional<Decimal> amount = stackedAmount(spending, charted[i], stack);
            set->append(position(amount));
            heights[i] += std::max(0.0, position(amount));
            tips.append(QStringLiteral("%1, %2: %3")
                            .arg(set->label(), monthLabel(charted[i], locale), regional(amount, locale)));
        }
        // QStringList::value returns an empty text for an index out of range, where operator[]
        // would not be allowed.
        showTips(set, [tips](int index) { return tips.value(index); });
        series->append(set);
    }
    for (const double height : heights)
        highest = std::max(highest, height);
    chart->addSeries(series);
    chart->addAxis(monthAxis(months), Qt::AlignBottom);
    // The month axis is the only horizontal one added so far, so the first one found is it.
    series->attachAxis(chart->axes(Qt::Horizontal).constFirst());
    QValueAxis* axisY = amountAxis(chart, Qt::AlignLeft);
    series->attachAxis(axisY);
    // Without a positive amount the axis still needs some height, so it runs from 0 to 1.
    axisY->setRange(0, highest > 0 ? highest * 1.05 : 1);
    axisY->applyNiceNumbers();
    return chart;
}

QChart* spendingByCategoryChart(const SpendingByCategory& spending, const QLocale& locale)
{
    QChart* chart = newChart(QStringLiteral("Spending by category"), locale);
    chart->legend()->hide();
    auto* series = new QHorizontalBarSeries;
    auto* set = new QBarSet(QStringLiteral("Amount"));
    QStringList labels;
    QStringList tips;
    // Adds one bar at the same index to labels, tips and set; the three have to stay in step, as
    // the axis and the tool tips find a bar by its index.
    const auto add = [&](const QString& name, const std::optional<Decimal>& amount, const QString& share) {
        const QString shown = name.isEmpty() ? QStringLiteral("(no category)") : name;
        // The share comes with a point and is shown in the locale's form: "12.5" becomes "12,5 %"
        // where the decimal sign is a comma. An empty share leaves the percentage out of both
        // label and tip.
        const QString percent =
            share.isEmpty() ? QString()
                            : QString(share).replace(u'.', locale.decimalPoint()) + QStringLiteral(" %");
        labels.append(percent.isEmpty() ? shown : QStringLiteral("%1 (%2)").arg(shown, percent));
        tips.append(percent.isEmpty()
                        ? QStringLiteral("%1: %2").arg(shown, regional(amount, locale))
                        : QStringLiteral("%1: %2, %3").arg(shown, regional(amount, locale), percent));
        set->append(position(amount));
    };
    const size_t charted = std::min<size_t>(spending.categories.size(), categoriesCharted);
    for (size_t i = 0; i < charted; ++i)
        add(spending.categories[i].category, spending.categories[i].amount, spending.categories[i].share);
    if (spending.categories.size() > charted) {
        // The sum starts at zero and becomes absent at the first amount that is absent or cannot
        // be added. It then stays absent, so a partial sum is not shown as the whole, and the bar
        // gets no share.
        std::optional<Decimal> rest = Decimal();
        for (size_t i = charted; i < spending.categories.size(); ++i)
            rest = rest && spending.categories[i].amount ? rest->added(*spending.categories[i].amount)
                                                         : std::nullopt;
        add(QStringLiteral("%1 others").arg(spending.categories.size() - charted), rest,
            rest && spending.total ? percentShare(*rest, *spending.total) : QString());
    }
    // The largest at the top: a horizontal chart lists its categories from the bottom up.
    std::reverse(labels.begin(), labels.end());
    // Labels, tips and values are all turned round, or a bar would show another category's name.
    // Categories of 50, 30 and 20 end up as 20, 30, 50, and the bar for the others, added last,
    // comes to the bottom.
    std::reverse(tips.begin(), tips.end());
    QList<qreal> values;
    for (int i = set->count() - 1; i >= 0; --i)
        values.append(set->at(i));
    // A bar set cannot be reversed in place, so its values are read backwards, removed and
    // appended again. The tips are handed to showTips after this, since it takes a copy.
    set->remove(0, set->count());
    set->append(values);
    showTips(set, [tips](int index) { return tips.value(index); });
    series->append(set);
    chart->addSeries(series);
    auto* axisY = new QBarCategoryAxis;
    axisY->append(labels);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    QValueAxis* axisX = amountAxis(chart, Qt::AlignBottom);
    series->attachAxis(axisX);
    // Both ends start at zero, so the axis includes the line the bars grow from, and a negative
    // amount extends it to the left. Only where every value is zero, or there is none, are both
    // ends equal, and the axis becomes 0 to 1.
    double low = 0;
    double high = 0;
    for (const qreal value : values) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    axisX->setRange(low, high > low ? high * 1.05 : low + 1);
    axisX->applyNiceNumbers();
    return chart;
}

QChart* priceHistoryChart(const PriceHistory& history, const QLocale& locale)
{
    // The title needs the singular, "per piece", where the unit of the figures is "pieces"; other
    // units are used as they are, and without a unit the title names the product alone.
    QChart* chart =
        newChart(history.unit.isEmpty() ? QStringLiteral("Price of %1").arg(history.product)
                                        : QStringLiteral("Price of %1 per %2")
                                              .arg(history.product, history.unit == QLatin1String("pieces")
                                                                        ? QStringLiteral("piece")
                                                                        : history.unit),
                 locale);
    chart->legend()->hide();
    auto* line = new QLineSeries;
    auto* points = new QScatterSeries;
    points->setMarkerSize(8);
    // The dated purchases with a price, as drawn; their exact figures for the tool tips.
    auto drawn = std::make_shared<std::vector<std::pair<QPointF, QString>>>();
    double low = 0;
    double high = 0;
    for (const PricePoint& point : history.points) {
        if (!point.date.isValid() || !point.price)
            continue;
        const QPointF at(dayPosition(point.date), position(point.price));
        // The first point sets both ends, so the axis fits the prices instead of reaching down to
        // zero. The zeros above remain only where nothing is drawn.
        if (drawn->empty())
            low = high = at.y();
        low = std::min(low, at.y());
        high = std::max(high, at.y());
        line->append(at);
        points->append(at);
        drawn->push_back({at, QStringLiteral("%1: %2").arg(locale.toString(point.date, QLocale::ShortFormat),
                                                           regional(point.price, locale))});
    }
    const auto nearest = [drawn](const QPointF& at) {
        // The pointer can rest on the line between two purchases, so the nearest by date is taken
        // and the price is ignored: three days after one and five before the next, the earlier is
        // shown. At equal distance, as for two purchases on one day, min_element gives the first.
        const auto found = std::min_element(drawn->begin(), drawn->end(), [&](const auto& a, const auto& b) {
            return std::abs(a.first.x() - at.x()) < std::abs(b.first.x() - at.x());
        });
        return found == drawn->end() ? QString() : found->second;
    };
    showTips(points, nearest);
    showTips(line, nearest);
    chart->addSeries(line);
    chart->addSeries(points);
    // priceHistory puts the dated purchases in date order, so the first and last drawn are the
    // ends of the axis. Where none is drawn, the axis stands around today.
    const double first = drawn->empty() ? dayPosition(QDate::currentDate()) : drawn->front().first.x();
    const double last = drawn->empty() ? first : drawn->back().first.x();
    QDateTimeAxis* axisX = dateAxis(chart, first, last, locale);
    line->attachAxis(axisX);
    points->attachAxis(axisX);
    QValueAxis* axisY = amountAxis(chart, Qt::AlignLeft);
    line->attachAxis(axisY);
    points->attachAxis(axisY);
    widen(axisY, low, high);
    return chart;
}

QChart* balanceLineChart(const BalanceOverTime& balance, int columns, const QLocale& locale)
{
    QChart* chart = newChart(QStringLiteral("Balance over time"), locale);
    chart->legend()->hide();
    std::vector<LinePoint> line;
    line.reserve(balance.rows.size());
    double first = 0;
    double last = 0;
    for (size_t row = 0; row < balance.rows.size(); ++row) {
        const BalancePoint& point = balance.rows[row];
        if (!point.date.isValid() || !point.balance)
            continue;
        const double x = dayPosition(point.date);
        if (line.empty())
            first = last = x;
        // The ends are sought over all points, so rows whose dates run backwards still fall inside
        // the axis.
        first = std::min(first, x);
        last = std::max(last, x);
        // The row index travels with the point, because after the reduction a point's position in
        // the line no longer tells which row it came from.
        line.push_back({x, position(point.balance), static_cast<qint64>(row)});
    }
    const std::vector<LinePoint> reduced = reduceLine(line, first, last, columns);
    auto* series = new QLineSeries;
    QList<QPointF> drawn;
    drawn.reserve(static_cast<qsizetype>(reduced.size()));
    double low = 0;
    double high = 0;
    // Measuring the reduced points is enough: reduceLine keeps the lowest and highest of each run,
    // so the extremes are those of the full line.
    for (const LinePoint& point : reduced) {
        if (drawn.isEmpty())
            low = high = point.y;
        low = std::min(low, point.y);
        high = std::max(high, point.y);
        drawn.append(QPointF(point.x, point.y));
    }
    // Sets all points in one call, which makes the series announce one change instead of one for
    // each point appended.
    series->replace(drawn);
    auto rows = std::make_shared<std::vector<LinePoint>>(reduced);
    // The tips read the exact balance through this plain pointer, so the caller has to keep the
    // BalanceOverTime alive, and its rows in place, for as long as the chart can be hovered.
    const BalanceOverTime* source = &balance;
    showTips(series, [rows, source, locale](const QPointF& at) {
        const auto found =
            std::min_element(rows->begin(), rows->end(), [&](const LinePoint& a, const LinePoint& b) {
                return std::abs(a.x - at.x()) < std::abs(b.x - at.x());
            });
        // An empty line finds no point, and a row beyond the present rows is not read; both give
        // an empty tip.
        if (found == rows->end() || static_cast<size_t>(found->row) >= source->rows.size())
            return QString();
        const BalancePoint& point = source->rows[static_cast<size_t>(found->row)];
        return QStringLiteral("Row %1, %2: %3")
            .arg(found->row + 1)
            .arg(locale.toString(point.date, QLocale::ShortFormat), regional(point.balance, locale));
    });
    chart->addSeries(series);
    if (drawn.isEmpty())
        first = last = dayPosition(QDate::currentDate());
    QDateTimeAxis* axisX = dateAxis(chart, first, last, locale);
    series->attachAxis(axisX);
    QValueAxis* axisY = amountAxis(chart, Qt::AlignLeft);
    series->attachAxis(axisY);
    widen(axisY, low, high);
    return chart;
}

QChart* debitCreditChart(const BalanceOverTime& balance, const QLocale& locale)
{
    QChart* chart = newChart(QStringLiteral("Debit and credit by month"), locale);
    auto* series = new QBarSeries;
    auto* debit = new QBarSet(QStringLiteral("Debit"));
    auto* credit = new QBarSet(QStringLiteral("Credit"));
    QStringList debitTips;
    QStringList creditTips;
    double high = 0;
    std::vector<MonthKey> dated;
    for (const MonthDebitCredit& month : balance.months) {
        // Undated amounts have no place on a month axis, so they are left out of the bars.
        if (month.month != undatedMonth)
            dated.push_back(month.month);
    }
    const std::vector<MonthKey> charted = chartedMonths(dated, debitCreditMonthsCharted);
    // The chart shares its height with the line: the months go without their year, which the
    // title names.
    QStringList months = charted.size() <= 6
                             ? monthBarLabels(charted, locale)
                             : distinctLabels(charted, locale, [](size_t) { return QStringLiteral("MMM"); });
    // Month names alone repeat once the charted months span more than a year, for example January
    // 2025 and January 2026. They are then written "01/25" and "01/26".
    if (months.isEmpty())
        months = distinctLabels(charted, locale, [](size_t) { return QStringLiteral("MM/yy"); });
    if (charted.size() > 6)
        chart->setTitle(QStringLiteral("Debit and credit by month, %1 to %2")
                            .arg(monthLabel(charted.front(), locale), monthLabel(charted.back(), locale)));
    for (const MonthDebitCredit& month : balance.months) {
        // Picks the same months as chartedMonths did, as long as balance.months ascends, so that
        // bars and labels share their indexes. The empty test comes before front(), which may not
        // be called on an empty vector.
        if (month.month == undatedMonth || charted.empty() || month.month < charted.front())
            continue;
        debit->append(position(month.debit));
        credit->append(position(month.credit));
        // Debit and credit stand side by side, so the higher of the two counts and not their sum:
        // 300 and 450 give 450, and a range up to 472.50 before rounding.
        high = std::max({high, position(month.debit), position(month.credit)});
        const QString name = monthLabel(month.month, locale);
        debitTips.append(QStringLiteral("Debit, %1: %2").arg(name, regional(month.debit, locale)));
        creditTips.append(QStringLiteral("Credit, %1: %2").arg(name, regional(month.credit, locale)));
    }
    showTips(debit, [debitTips](int index) { return debitTips.value(index); });
    showTips(credit, [creditTips](int index) { return creditTips.value(index); });
    series->append(debit);
    series->append(credit);
    chart->addSeries(series);
    chart->addAxis(monthAxis(months), Qt::AlignBottom);
    series->attachAxis(chart->axes(Qt::Horizontal).constFirst());
    QValueAxis* axisY = amountAxis(chart, Qt::AlignLeft);
    series->attachAxis(axisY);
    axisY->setRange(0, high > 0 ? high * 1.05 : 1);
    axisY->applyNiceNumbers();
    return chart;
}

} // namespace reports
