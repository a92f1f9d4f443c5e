// Benchmark cases of the purchases: the totals of all products, and the product list window
// opened until it shows the number of products and their total.
#include "benchcase.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "purchases/frmlist.h"
#include "purchases/producttotals.h"

#include "data/databasefile.h"
#include <QFileInfo>
#include <QLineEdit>

namespace {

QString totalsCase(const QString& databasePath)
{
    try {
        const TotalFigures figures = totalsOfAllProducts(Database(databasePath));
        return figures.total ? figures.total->toCanonicalText() : QStringLiteral("out of range");
    } catch (const DataError& error) {
        return error.text;
    }
}

QString listCase(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    const Heartbeat heartbeat;
    frmlist list;
    list.show();
    // Activate fills both boxes once the window is active.
    waitUntil([&] { return !list.Text1->text().isEmpty() && list.Text2->text() != QStringLiteral("0"); });
    reportFrozen(heartbeat.longestGapMs());
    return list.Text2->text() + u'|' + list.Text1->text();
}

} // namespace

QList<BenchCase> purchaseCases()
{
    return {
        {QStringLiteral("purchases-totals"), QStringLiteral("product"),
         QStringLiteral("SELECT decimal_sum(\"Total Price of product\") FROM product"), totalsCase},
        {QStringLiteral("product-list-open"), QStringLiteral("product"),
         QStringLiteral("SELECT count(*), decimal_sum(\"Total Price of product\") FROM product"), listCase},
    };
}
