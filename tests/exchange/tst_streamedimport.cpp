// A CSV import read in pieces: a file of many pieces stores exactly what Python's csv module reads
// in it, row by row, and a bad line near its end leaves the table as it was.
#include "data/database.h"
#include "data/statement.h"
#include "exchange/csvsource.h"
#include "exchange/tableimport.h"
#include "fixture.h"
#include "testbook.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace exchange;

namespace {

// Far more than the piece the reader takes from the file at a time (1 MiB).
constexpr qint64 fileBytes = qint64(4) << 20;

QString referenceScript()
{
    const QString sourceDir = qEnvironmentVariable("VORN_SOURCE_DIR");
    if (!sourceDir.isEmpty())
        return sourceDir + QStringLiteral("/tests/exchange/csv_reference.py");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/csv_reference.py");
}

// A field as a careful writer may give it: quoted where it must be, and now and then where it need
// not be, its quotes doubled.
void appendField(QByteArray& out, const QByteArray& value, QRandomGenerator& random)
{
    const bool must =
        value.contains(',') || value.contains('"') || value.contains('\n') || value.contains('\r');
    if (!must && random.bounded(5) != 0) {
        out += value;
        return;
    }
    out += '"';
    out += QByteArray(value).replace("\"", "\"\"");
    out += '"';
}

// Text of every kind a product's name or category holds: accents, symbols beyond Latin-1, the
// delimiter, quotes, line breaks of both kinds inside the field, and what a server's array of
// values marks (backslashes, braces, the word NULL).
QByteArray randomText(QRandomGenerator& random)
{
    static const QList<QByteArray> pieces = {
        "Beurre",      "doux",     ",",   "\"bio\"", "\r\n", "\n",
        " ",           "Œufs",     "«",   "€",       "漢字", "crème",
        "1,5 l",       "\"\"",     "x",   "tab\tin", "Ä",    "naïve",
        "0123456789",  "Product",  "ß",   ";",       "🥕", "long text, with a comma and more",
        "back\\slash", "{braces}", "NULL"};
    QByteArray text;
    const int count = random.bounded(1, 12);
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(static_cast<int>(pieces.size()))];
    // A trailing blank would be quoted by an export; one inside a field stays as it is.
    return text.trimmed().isEmpty() ? QByteArray("blank") : text;
}

QByteArray randomAmount(QRandomGenerator& random)
{
    QByteArray amount = random.bounded(4) == 0 ? "-" : "";
    amount += QByteArray::number(random.bounded(100000));
    if (random.bounded(3) != 0)
        amount += '.' + QByteArray::number(random.bounded(1000)).rightJustified(random.bounded(1, 4), '0');
    return amount;
}

// A product file of at least that many bytes, its header first; CRLF and LF line ends mixed.
QByteArray productFile(qint64 bytes, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray csv = "Product Name,Product Number,Purchase date,Kind of purchase,Product category,"
                     "Price -kg or by unit-,Quantity -kg or by unit-,Total Price of product\r\n";
    while (csv.size() < bytes) {
        const QList<QByteArray> values = {randomText(random),
                                          QByteArray::number(random.bounded(1000000)),
                                          "2026-12-" + QByteArray::number(random.bounded(10, 32)),
                                          random.bounded(2) == 0 ? "cash" : "card, \"gold\"",
                                          randomText(random),
                                          randomAmount(random),
                                          random.bounded(6) == 0 ? QByteArray() : randomAmount(random),
                                          randomAmount(random)};
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                csv += ',';
            // An empty amount quoted is an empty text, unquoted a missing one.
            if (values[i].isEmpty())
                csv += random.bounded(2) == 0 ? "\"\"" : "";
            else
                appendField(csv, values[i], random);
        }
        csv += random.bounded(2) == 0 ? "\r\n" : "\n";
    }
    return csv;
}

// The file's records after the header, as Python's csv module reads them.
QList<QStringList> pythonRecords(const QString& path)
{
    QProcess reference;
    reference.start(QStringLiteral("python3"), {referenceScript(), path});
    if (!reference.waitForFinished(120000) || reference.exitCode() != 0) {
        qWarning("%s", reference.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> records;
    for (const QByteArray& line : reference.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList record;
        for (const QJsonValue& field : QJsonDocument::fromJson(line).array())
            record << field.toString();
        records << record;
    }
    return records;
}

const TableFields& products()
{
    return *findTable(QStringLiteral("product"));
}

// Every stored product, a missing value as an empty text (Python's csv module reads both alike).
QList<QStringList> storedProducts(const Database& database)
{
    QStringList columns;
    for (const QString& field : products().fields)
        columns << QStringLiteral("coalesce(%1, '')").arg(quotedIdentifier(field));
    Statement rows(database.handle(),
                   QStringLiteral("SELECT %1 FROM product ORDER BY %2")
                       .arg(columns.join(u','), QLatin1String(database.handle().rowKey())));
    QList<QStringList> stored;
    while (rows.step()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i)
            row << rows.text(i);
        stored << row;
    }
    return stored;
}

} // namespace

class TestStreamedImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesWhatPythonReads_data();
    void storesWhatPythonReads();
    void badLineNearTheEndChangesNothing_data();
    void badLineNearTheEndChangesNothing();
};

// Every value of a file of several pieces, byte for byte as Python reads it; the totals take the
// blank the Purchase window writes before zero or a positive number.
void TestStreamedImport::storesWhatPythonReads_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestStreamedImport::storesWhatPythonReads()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("products.csv"));
    writeFile(path, productFile(fileBytes, 29));
    QList<QStringList> expected = pythonRecords(path);
    QVERIFY(expected.size() > 10000);
    for (QStringList& record : expected) {
        QString& total = record.last();
        if (!total.isEmpty() && !total.startsWith(u'-'))
            total.prepend(u' ');
    }
    CsvSource source;
    QVERIFY2(source.load(path), qPrintable(source.error()));
    Database database(work.name());
    ImportOptions options;
    options.snapshot = false;
    const ImportResult result =
        importRows(database, products(), source, automaticMapping(source.columns(), products()), options);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.rows, expected.size());
    const QList<QStringList> stored = storedProducts(database);
    QCOMPARE(stored.size(), expected.size());
    for (qsizetype row = 0; row < stored.size(); ++row)
        QVERIFY2(stored[row] == expected[row],
                 qPrintable(QStringLiteral("row %1: stored %2, Python read %3")
                                .arg(row + 1)
                                .arg(stored[row].join(u'|'), expected[row].join(u'|'))));
}

void TestStreamedImport::badLineNearTheEndChangesNothing_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QByteArray>("lastLines"); // after the file's good rows
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("message");
    for (Backend backend : bothBackends) {
        const QByteArray good = "Flour,1,d,k,c,1.5,2,3\r\n";
        newBackendRow(backend, "a word for a price")
            << good + "Salt,2,d,k,c,ten,2,3\r\n" + good << false
            << "column \"Price -kg or by unit-\": \"ten\" is not a number";
        newBackendRow(backend, "a word for a price, replacing") << good + "Salt,2,d,k,c,ten,2,3\r\n"
                                                                << true << "is not a number";
        newBackendRow(backend, "a short last line") << good + "Salt,2\r\n"
                                                    << false << "has 2 fields, the header row 8";
        newBackendRow(backend, "a quote left open") << good + "\"Salt,2,d,k,c,1,2,3\r\n"
                                                    << false << "a quoted field is not closed";
        newBackendRow(backend, "text after a closing quote") << good + "\"Salt\"x,2,d,k,c,1,2,3\r\n"
                                                             << true << "text after a closing quote";
    }
}

// The bad line comes after several pieces of good rows were stored in the transaction: the table
// keeps its rows, and the message names the line.
void TestStreamedImport::badLineNearTheEndChangesNothing()
{
    QFETCH(QByteArray, lastLines);
    QFETCH(bool, replace);
    QFETCH(QString, message);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const QTemporaryDir files;
    work.sql(QStringLiteral("INSERT INTO product VALUES ('kept', '1', '', '', '', '2.5', '2', ' 5')"));
    const QString path = files.filePath(QStringLiteral("products.csv"));
    QByteArray csv = productFile(fileBytes, 7);
    // The bad line is the second of the last ones (no lone CR in the file: one line a line feed).
    const qint64 badLine = csv.count('\n') + 2;
    csv += lastLines;
    writeFile(path, csv);
    Database database(work.name());
    const QList<QStringList> before = storedProducts(database);
    CsvSource source;
    QVERIFY2(source.load(path), qPrintable(source.error()));
    ImportOptions options;
    options.mode = replace ? ImportMode::Replace : ImportMode::Append;
    const ImportResult result =
        importRows(database, products(), source, automaticMapping(source.columns(), products()), options);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(message), qPrintable(result.message));
    QVERIFY2(result.message.contains(QStringLiteral("line %1").arg(badLine)), qPrintable(result.message));
    QVERIFY2(result.message.contains(QStringLiteral("Nothing was changed")), qPrintable(result.message));
    QCOMPARE(result.rows, 0);
    QCOMPARE(result.replaced, 0);
    QCOMPARE(storedProducts(database), before);
}

QObject* newStreamedImportTest()
{
    return new TestStreamedImport;
}

#include "tst_streamedimport.moc"
