#include "data/schemaversion.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/snapshot.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <array>
#include <sqlite3.h>

namespace schemaversion {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SchemaVersion", text);
}

// A row that breaks the newer layout's rule: the reason names it.
struct RefusedRow
{
    QString reason;
};

// The name the rebuilt table balance has while the upgrade fills it.
const QString upgradedBalance = QStringLiteral("vorn_upgraded_balance");

// Version 1 to 2: the amount fields of balance get the cheaper CHECK. SQLite cannot change a
// CHECK in place, so the table is made anew (in the description's layout), filled with every row
// under its own rowid (windows and bookmarks rely on rowid order), and takes the old one's place.
// The schema has no foreign keys, views or triggers (checked before), so the drop and the rename
// touch nothing else. A later version that changes balance again must make this step build
// version 2's columns, not the newest ones.
void toVersion2(const Database& database)
{
    using tables::balance;
    Statement others(database.handle(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name = "
                                                       "? AND type <> 'table' AND sql IS NOT NULL"));
    others.bind(1, balance.tableName());
    const bool withOthers = others.step() && others.integer(0) > 0;
    others.reset(); // a statement left running would lock the table against the drop
    if (withOthers)
        throw RefusedRow{tr("its table balance has indexes or triggers of another program, which the "
                            "upgrade would lose.")};

    Statement(database.handle(), tables::createTable(balance, {.asName = upgradedBalance})).run();
    try {
        const QString fields = balance.quotedFieldList();
        Statement(database.handle(),
                  QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3 ORDER BY rowid")
                      .arg(quotedIdentifier(upgradedBalance), fields, balance.quoted()))
            .run();
    } catch (const DataError& error) {
        if (error.number != ErrValueRefused)
            throw;
        // Written by a program that went round the checks: find and name the first such row.
        for (const tables::Column& column : balance.columns) {
            if (column.amount != tables::AmountRule::CheckedInFile)
                continue;
            Statement row(database.handle(),
                          QStringLiteral("SELECT rowid, %1, %2 FROM %3 WHERE %4 ORDER BY rowid LIMIT 1")
                              .arg(balance.quoted(tables::BalanceDate), column.quoted(), balance.quoted(),
                                   tables::breaksDecimalRule(column)));
            if (!row.step())
                continue;
            Statement place(database.handle(),
                            QStringLiteral("SELECT count(*) FROM %1 WHERE rowid <= ?").arg(balance.quoted()));
            place.bind(1, row.integer(0));
            place.step();
            const QString date = row.text(1);
            const QString where =
                date.isEmpty() ? tr("row %1 of the balance sheet").arg(place.integer(0))
                               : tr("row %1 (dated %2) of the balance sheet").arg(place.integer(0)).arg(date);
            throw RefusedRow{tr("%1 holds \"%2\" in its %3, which is not a number.")
                                 .arg(where, row.text(2), column.fieldName())};
        }
        throw;
    }
    Statement(database.handle(), QStringLiteral("DROP TABLE %1").arg(balance.quoted())).run();
    Statement(database.handle(), QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                                     .arg(quotedIdentifier(upgradedBalance), balance.quoted()))
        .run();
}

// Version 2 to 3: the table of products chosen by hand when costing a recipe.
void toVersion3(const Database& database)
{
    Statement(database.handle(), tables::createTable(tables::costChoice, {.ifNotExists = true})).run();
    Statement(database.handle(), tables::forgetCostChoicesTrigger()).run();
}

// Version 3 to 4: the week's menu and the lines of its shopping list ticked as bought.
void toVersion4(const Database& database)
{
    Statement(database.handle(), tables::createTable(tables::weekMenu, {.ifNotExists = true})).run();
    Statement(database.handle(), tables::createTable(tables::weekMenuBought, {.ifNotExists = true})).run();
}

// Version 4 to 5: the table of the products' price kinds.
void toVersion5(const Database& database)
{
    Statement(database.handle(), tables::createTable(tables::priceKind, {.ifNotExists = true})).run();
}

struct Step
{
    int from;
    void (*run)(const Database&);
};

// Each step leads from its version to the next one.
constexpr std::array steps = {Step{1, toVersion2}, Step{2, toVersion3}, Step{3, toVersion4},
                              Step{4, toVersion5}};
static_assert(steps.size() + 1 == tables::newestVersion, "one step per version");

void setVersion(const Database& database, int version)
{
    // PRAGMA takes no bound value; the number is ours.
    Statement(database.handle(), QStringLiteral("PRAGMA user_version = %1").arg(version)).run();
}

QMutex noticeLock;
std::optional<QString> keptNotice;

} // namespace

int newest()
{
    return tables::newestVersion;
}

int of(const Database& database)
{
    Statement version(database.handle(), QStringLiteral("PRAGMA user_version"));
    version.step();
    return std::max<int>(1, static_cast<int>(version.integer(0)));
}

Upgrade upgrade(const Database& database)
{
    Upgrade result;
    result.from = result.now = of(database);
    if (result.from >= newest())
        return result;
    if (sqlite3_db_readonly(database.fileHandle(), "main") == 1) {
        result.reason = tr("the file can only be read.");
        return result;
    }
    // The whole file is copied before anything in it changes.
    const SnapshotResult snapshot = takeSnapshot(database, SnapshotKind::BeforeUpgrade);
    if (!snapshot.taken()) {
        result.reason = tr("no copy of it could be made first. %1").arg(snapshot.reason);
        return result;
    }
    result.copyPath = snapshot.path;
    try {
        WriteTransaction transaction(database);
        // Another program may have upgraded it meanwhile.
        const int from = of(database);
        for (const Step& step : steps) {
            if (step.from >= from)
                step.run(database);
        }
        setVersion(database, newest());
        transaction.commit();
        result.now = newest();
        return result;
    } catch (const RefusedRow& refused) {
        result.reason = refused.reason;
    } catch (const DataError& error) {
        result.reason = error.text;
    }
    return result;
}

QString notice(const QString& filePath, const Upgrade& upgrade)
{
    const QFileInfo file(filePath);
    return tr("The database file '%1' in the folder '%2' could not be brought up to date (from layout "
              "version %3 to %4): %5 Vorn works on it as it is and tries again the next time it opens it.")
        .arg(file.fileName(), file.absolutePath())
        .arg(upgrade.from)
        .arg(newest())
        .arg(upgrade.reason);
}

void keepNotice(const QString& text)
{
    const QMutexLocker locked(&noticeLock);
    keptNotice = text;
}

std::optional<QString> takeNotice()
{
    const QMutexLocker locked(&noticeLock);
    return std::exchange(keptNotice, std::nullopt);
}

} // namespace schemaversion
