#include "balance/serverbalancepass.h"

#include "balance/balancerows.h"
#include "data/database.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <QByteArray>
#include <limits>
#include <vector>

namespace serverbalance {

namespace {

// Rows read in one round trip: few round trips, a page's result small in memory.
constexpr int pageRows = 8192;

// The changed balances of one UPDATE, as the two arrays it takes: {key,...} and {"text",...}.
struct Batch
{
    QByteArray keys;
    QByteArray texts;
    qint64 count = 0;

    void add(qint64 key, const std::string& text)
    {
        keys += count == 0 ? '{' : ',';
        keys += QByteArray::number(key);
        // A canonical decimal text holds digits, a period and a minus only: nothing to escape.
        texts += count == 0 ? "{\"" : ",\"";
        texts.append(text.data(), qsizetype(text.size()));
        texts += '"';
        ++count;
    }
    void close()
    {
        keys += '}';
        texts += '}';
    }
};

// Reads every row into the running sum; the changed balances, in batches of the report step.
std::vector<Batch> readRows(const Database& database, BalanceRows& rows)
{
    const auto& table = tables::balance;
    Statement page(database.handle(),
                   QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %1 > ? ORDER BY %1 LIMIT %6")
                       .arg(QLatin1String(database.handle().rowKey()), table.quoted(tables::BalanceDebit),
                            table.quoted(tables::BalanceCredit), table.quoted(tables::BalanceRunningTotal),
                            table.quoted())
                       .arg(pageRows));
    std::vector<Batch> batches;
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        page.bind(1, after);
        int read = 0;
        while (page.step()) {
            ++read;
            after = page.integer(0);
            const std::optional<std::string_view> stored =
                page.isNull(3) ? std::nullopt : std::optional<std::string_view>(page.utf8(3));
            const BalanceRows::Step step = rows.add(after, page.utf8(1), page.utf8(2), stored);
            if (step == BalanceRows::Step::Stopped)
                return {};
            if (step == BalanceRows::Step::Changed) {
                if (batches.empty() || batches.back().count == BalanceRows::reportStep)
                    batches.emplace_back();
                batches.back().add(after, rows.balance());
            }
            if (!rows.reportReading())
                return {};
        }
        page.reset();
        if (read < pageRows)
            break;
    }
    for (Batch& batch : batches)
        batch.close();
    return batches;
}

} // namespace

void holdBalanceTable(const Database& database)
{
    Statement(database.handle(),
              QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables::balance.quoted()))
        .run();
}

qint64 computeAndWrite(const Database& database, BalanceRows& rows)
{
    const std::vector<Batch> batches = readRows(database, rows);
    if (rows.fault() || rows.cancelled())
        return 0;
    Statement update(database.handle(),
                     QStringLiteral("UPDATE %1 SET %2 = v.t FROM unnest(?::bigint[], ?::text[]) AS v(k, t) "
                                    "WHERE %1.%3 = v.k")
                         .arg(tables::balance.quoted(), tables::balance.quoted(tables::BalanceRunningTotal),
                              QLatin1String(database.handle().rowKey())));
    // Reported as a file's run reports: at the first balance written, then every report step.
    qint64 written = 0;
    if (!batches.empty() && !rows.reportWriting(0))
        return 0;
    for (const Batch& batch : batches) {
        update.bind(1, std::string_view(batch.keys.constData(), size_t(batch.keys.size())));
        update.bind(2, std::string_view(batch.texts.constData(), size_t(batch.texts.size())));
        update.run();
        written += database.changedRows();
        update.reset();
        if (written % BalanceRows::reportStep == 0 && !rows.reportWriting(written))
            return written;
    }
    return written;
}

} // namespace serverbalance
