// Export of the product table to CSV and import of that file, beside the sqlite3 command's
// .mode csv export and .import of the same file. Vorn's side is what `vorn --export product` and
// `vorn --import --amounts=stored product` do, without the import's snapshot (the sqlite3 command
// takes none; the snapshot case times one).
#include "benchcase.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "exchange/csv.h"
#include "exchange/csvexport.h"
#include "exchange/csvsource.h"
#include "exchange/tableimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace exchange;

namespace {

// Both exports write beside the file they read; the import (on copies, one in a folder below)
// reads Vorn's.
QString besideFile(const QString& databasePath, const QString& name)
{
    return QFileInfo(databasePath).absoluteDir().filePath(name);
}

const QString vornCsv = QStringLiteral("product-vorn.csv");
const QString sqliteCsv = QStringLiteral("product-sqlite.csv");

QString exportProducts(const QString& path)
{
    const Database database(path);
    const ExportResult result = exportTable(database, *findTable(QStringLiteral("product")),
                                            besideFile(path, vornCsv), ExportOptions{});
    return result.ok ? QString::number(result.rows) : result.message;
}

QString importProducts(const QString& path)
{
    CsvSource source;
    if (!source.load(QFileInfo(path).absoluteDir().filePath(QStringLiteral("../") + vornCsv)))
        return source.error();
    Database database(path);
    const TableFields& table = *findTable(QStringLiteral("product"));
    ImportOptions options;
    options.amounts = AmountForm::Stored;
    options.snapshot = false;
    const ImportResult result =
        importRows(database, table, source, automaticMapping(source.columns(), table), options);
    return result.ok ? QString::number(result.rows) : result.message;
}

// The sqlite3 command's side of the export: the totals without the blank they are stored with, as
// Vorn writes them.
const QString sqliteExport = QStringLiteral(
    "select \"Product Name\", \"Product Number\", \"Purchase date\", \"Kind of purchase\", "
    "\"Product category\", \"Price -kg or by unit-\", \"Quantity -kg or by unit-\", "
    "case when \"Total Price of product\" glob ' [0-9]*' then substr(\"Total Price of product\", 2) "
    "else \"Total Price of product\" end as \"Total Price of product\" from product");

// The product rows of a table for the comparison: the totals without their blank (Vorn's import
// gives it back, as the Purchase window writes it; the sqlite3 command's .import does not).
QString comparedProducts(const char* schema)
{
    return QStringLiteral("SELECT \"Product Name\", \"Product Number\", \"Purchase date\", \"Kind of "
                          "purchase\", \"Product category\", \"Price -kg or by unit-\", \"Quantity -kg or by "
                          "unit-\", ltrim(\"Total Price of product\", ' ') FROM %1.product")
        .arg(QLatin1String(schema));
}

// The two files read back as records, compared field by field (the quoting may differ where
// RFC 4180 leaves a choice).
BenchCase::Outcome sameRecords(const QString& ours, const QString& theirs)
{
    QFile vornFile(besideFile(ours, vornCsv));
    QFile sqliteFile(besideFile(theirs, sqliteCsv));
    if (!vornFile.open(QIODevice::ReadOnly) || !sqliteFile.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("a file is missing")};
    const QByteArray vornBytes = vornFile.readAll();
    const QByteArray sqliteBytes = sqliteFile.readAll();
    CsvReader vorn(vornBytes, ',');
    CsvReader sqlite(sqliteBytes, ',');
    CsvRecord a;
    CsvRecord b;
    qint64 records = 0;
    for (;;) {
        const bool moreA = vorn.next(a);
        const bool moreB = sqlite.next(b);
        if (moreA != moreB)
            return {false, QStringLiteral("one file ends at record %1").arg(records)};
        if (!moreA)
            break;
        if (a.fields != b.fields)
            return {false, QStringLiteral("record %1 differs").arg(records)};
        ++records;
    }
    if (!vorn.error().isEmpty() || !sqlite.error().isEmpty())
        return {false, vorn.error() + sqlite.error()};
    return {true, QStringLiteral("%1 records alike, header included, %2 and %3 bytes")
                      .arg(records)
                      .arg(vornBytes.size())
                      .arg(sqliteBytes.size())};
}

// The product tables of both copies after the import: the same count, and no row of one missing
// from the other, byte for byte but for the totals' blank.
BenchCase::Outcome sameProducts(const QString& ours, const QString& theirs)
{
    try {
        const Database database(ours, Database::Access::ReadOnly);
        Statement attach(database.handle(), QStringLiteral("ATTACH DATABASE ? AS reference"));
        attach.bind(1, theirs);
        attach.step();
        Statement compare(database.handle(),
                          QStringLiteral("SELECT (SELECT count(*) FROM main.product),"
                                         " (SELECT count(*) FROM reference.product),"
                                         " (SELECT count(*) FROM (%1 EXCEPT %2)),"
                                         " (SELECT count(*) FROM (%2 EXCEPT %1))")
                              .arg(comparedProducts("main"), comparedProducts("reference")));
        if (!compare.step())
            return {false, QStringLiteral("no comparison")};
        const qint64 ourCount = compare.integer(0);
        const qint64 theirCount = compare.integer(1);
        const qint64 differing = compare.integer(2) + compare.integer(3);
        if (ourCount != theirCount || differing != 0)
            return {false, QStringLiteral("%1 against %2 rows, %3 rows differ")
                               .arg(ourCount)
                               .arg(theirCount)
                               .arg(differing)};
        return {true, QStringLiteral("%1 rows alike").arg(ourCount)};
    } catch (const DataError& error) {
        return {false, error.text};
    }
}

} // namespace

QList<BenchCase> exchangeCases()
{
    BenchCase exporting{QStringLiteral("export-product-csv"), QStringLiteral("product"),
                        QStringLiteral(".mode csv\n.headers on\n.once '{dir}/") + sqliteCsv +
                            QStringLiteral("'\n") + sqliteExport,
                        exportProducts};
    exporting.compareOutcome = sameRecords;
    // Appends the exported rows to a fresh copy of the file, as .import appends them to its copy.
    BenchCase importing{QStringLiteral("import-product-csv"), QStringLiteral("product"),
                        QStringLiteral(".import --csv --skip 1 '{dir}/") + vornCsv +
                            QStringLiteral("' product"),
                        importProducts, BenchCase::Files::FreshCopies};
    importing.compareOutcome = sameProducts;
    return {exporting, importing};
}
