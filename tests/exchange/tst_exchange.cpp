// CSV export and import of every table, the detection of delimiter and encoding, the all-or-nothing
// import, and Access files read through libmdb.
#include "balance/frmbalance.h"
#include "binding/datagrid.h"
#include "binding/recordsetmodel.h"
#include "binding/workprogress.h"
#include "data/database.h"
#include "data/decimal.h"
#include "data/longwork.h"
#include "exchange/accessfile.h"
#include "exchange/accessopening.h"
#include "exchange/csv.h"
#include "exchange/csvexport.h"
#include "exchange/csvsource.h"
#include "exchange/frmexport.h"
#include "exchange/frmimport.h"
#include "exchange/tableimport.h"
#include "exchange/vornimport.h"
#include "fixture.h"
#include "purchases/frmlist.h"
#include "recipes/frmlist2.h"
#include "testbook.h"
#include "testrunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

using namespace exchange;

namespace {

// Every row of a table with every value quoted by SQLite, so that NULL and '' differ and texts
// compare byte for byte.
QStringList quotedRows(const WorkFolder& work, const TableFields& table)
{
    // Field names hold blanks and signs ("Price -kg or by unit-"), so each goes in double quotes
    // inside quote(); without them the name would be parsed as an expression. quote() gives NULL
    // as the bare word and '' as two quote marks.
    QStringList columns;
    for (const QString& field : table.fields)
        columns << QStringLiteral("quote(\"%1\")").arg(field);
    // Ordering by rowid makes two readings of the same table comparable as lists. It ties this
    // helper to a SQLite file; storedRows() takes the ordering column from the book instead, so
    // that it serves both kinds.
    return work.sql(
        QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columns.join(','), table.name));
}

// The same in a book of either kind, in stored order, NULL as "<null>".
QStringList storedRows(const TestBook& book, const TableFields& table)
{
    QStringList columns;
    for (const QString& field : table.fields)
        columns << QStringLiteral("\"%1\"").arg(field);
    // The ORDER BY is needed because a table has no order of its own: without it the same rows
    // could come back in another sequence and the comparison would fail for no change in the data.
    return book.sql(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                        .arg(columns.join(','), table.name, book.rowKey()));
}

// A file that cannot be opened gives the same empty bytes as an empty one. Callers therefore
// compare the content with something that is not empty, or check the size, before they rely on it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name must be one that findTable() knows, since the result is dereferenced at once. The
// reference points into the program's own list of tables, so it stays good after the call.
const TableFields& table(const char* name)
{
    return *findTable(QString::fromLatin1(name));
}

// The values of one column of a CSV file whose fields hold no delimiter, quote or line break.
QStringList csvColumn(const QByteArray& csv, const QString& field)
{
    QList<QByteArray> lines = csv.split('\n');
    if (lines.isEmpty())
        return {};
    // trimmed() takes off the carriage return that split('\n') leaves; without it the last title
    // would not be found. With the titles "Name,Note" and the field "Note" this gives 1. A title
    // that is not there gives -1, for which value() below returns empty texts, so the comparison
    // in the test fails instead of reading out of range.
    const int column =
        static_cast<int>(QString::fromUtf8(lines.takeFirst()).trimmed().split(',').indexOf(field));
    QStringList values;
    for (const QByteArray& line : lines) {
        // The file ends with a line break, so the split leaves an empty piece after the last row.
        // It is skipped here, or it would count as a row with an empty value.
        if (!line.trimmed().isEmpty())
            values << QString::fromUtf8(line).trimmed().split(',').value(column);
    }
    return values;
}

// The names are those in the "list" column of listsExportShownRows_data(). Any name but the first
// two opens the balance window, so a new list needs its own branch here.
std::unique_ptr<QWidget> openList(const QString& name)
{
    if (name == QLatin1String("frmlist"))
        return std::make_unique<frmlist>();
    if (name == QLatin1String("frmlist2"))
        return std::make_unique<frmlist2>();
    return std::make_unique<frmbalance>();
}

// A balance file of that many rows under its header, one of them (its line named) with that Debit.
QByteArray balanceLines(int rows, int badLine, const QByteArray& badDebit)
{
    QByteArray csv = "Date,Debit\r\n";
    // The bad value goes in as it is given, so a caller that wants it quoted in the file has to
    // pass the quotes with it.
    for (int line = 2; line <= rows + 1; ++line)
        csv += QByteArray::number(line) + ',' + (line == badLine ? badDebit : QByteArray("5")) + "\r\n";
    return csv;
}

} // namespace

// Qt Test calls the slots in the order they are declared; where a slot has a partner ending in
// _data, that one runs first and the test then runs once for each of its rows. Tests with a
// "backend" column run on both kinds of book and get theirs from caseBackend(). The others work on
// a SQLite file in a WorkFolder, on bytes in memory or on an Access file.
class TestExchange : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each row of each test. The C locale fixes the period as decimal sign, so that
    // expected texts do not depend on the machine's settings.
    void init() { QLocale::setDefault(QLocale::c()); }
    // Also undoes the German default that vornTablesMapWithoutQuestions() sets, even when that
    // test stops early at a failed check.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void roundTrip_data();
    void roundTrip();
    void regionalAmounts_data();
    void regionalAmounts();
    void detection_data();
    void detection();
    void chosenEncoding_data();
    void chosenEncoding();
    void refusedText_data();
    void refusedText();
    void badRowChangesNothing_data();
    void badRowChangesNothing();
    void replaceAndMapping_data();
    void replaceAndMapping();
    void readOnlyFileMessage();
    void cancelledExportLeavesNoFile_data();
    void cancelledExportLeavesNoFile();
    void filteredExportCountsOnce_data();
    void filteredExportCountsOnce();
    void vornTablesMapWithoutQuestions_data();
    void vornTablesMapWithoutQuestions();
    void northwindProducts();
    void jet4Dates();
    void accdbOpens();
    void damagedAccessFile_data();
    void damagedAccessFile();
    void accessPathRefused_data();
    void accessPathRefused();
    void accessFileOfferedAsDatabase_data();
    void accessFileOfferedAsDatabase();
    void dialogImportsCsv_data();
    void dialogImportsCsv();
    void dialogReplaceOnUnreadableFileSaysWhy();
    void dialogCancelledImportChangesNothing();
    void dialogTakesTypedPath_data();
    void dialogTakesTypedPath();
    void dialogExports_data();
    void dialogExports();
    void dialogRefusesTheDatabase_data();
    void dialogRefusesTheDatabase();
    void listsExportShownRows_data();
    void listsExportShownRows();
};

// Each row gives a table, an INSERT that fills it with values hard to carry through CSV, and a
// piece of text the exported file must contain. The piece pins down the written form, which a
// comparison after the import alone would not show.
void TestExchange::roundTrip_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QByteArray>("exportedPart"); // totals go out without the blank they are stored with
    for (Backend backend : bothBackends) {
        // The names hold a comma, quotes, a line break and letters outside ASCII; the amounts go
        // up to 28 digits and down to 28 decimals. NULL stands beside '' because the two must come
        // back different. The last fields of the first row are '0.250' and ' 12.50': the file must
        // show ",0.250,12.50", the zeros kept and the leading blank gone, and the import has to
        // put that blank back.
        newBackendRow(backend, "product")
            << "product"
            << "INSERT INTO product VALUES ('Beurre, \"doux\"', 'A-1', '23/12/2026', 'Card', "
               "'Dairy', '1234567890123456789012345678', '0.250', ' 12.50'), "
               "('Line\r\nbreak; and \"quotes\"', NULL, '', ' padded ', 'x', "
               "'0.0000000000000000000000000001', '-3', ' 7.5'), "
               "('Œufs « bio » €', 'n', 'd', 'k', 'c', '', NULL, ' 9999999999999999999999999999')"
            << QByteArray(",0.250,12.50\r\n");
        newBackendRow(backend, "infoinventaire")
            << "infoinventaire"
            << "INSERT INTO infoinventaire VALUES ('Marché \"central\"', "
               "'mercredi, 23 déc.', '10:15')"
            << QByteArray("Store name,");
        // The second recipe consists of edge values: an empty first field, a NULL, a lone tab and
        // a lone quote. Its neighbour mixes both kinds of line break in one field, which must not
        // be made alike on the way.
        newBackendRow(backend, "recipes")
            << "recipes"
            << "INSERT INTO recipes VALUES ('Soupe', '1/1', '20 min', "
               "'2 leeks\r\n1,5 l water\r\n\"salt\"', 'Cut.\r\n\r\nBoil;\nserve.'), "
               "('', NULL, '', '\t', '\"')"
            << QByteArray("Recipe Name,");
        // The balance amounts are stored without the leading blank that the product totals have. A
        // negative amount at the end of a row and one with digits on both sides of the period must
        // keep each digit.
        newBackendRow(backend, "balance")
            << "balance"
            << "INSERT INTO balance VALUES ('1/12', 'Rent, December', '*', "
               "'1234567890123456.789012345678', '', '-12.50'), "
               "('2/12', 'Salary', NULL, NULL, '2500', '0.0000000000000000000000000001')"
            << QByteArray(",-12.50\r\n");
    }
}

// Exports the table from one book, reads the file back with CsvSource, imports it into a second,
// empty book and compares the stored rows of both. What export and import get wrong together would
// cancel out, hence the checks on the bytes in between.
void TestExchange::roundTrip()
{
    QFETCH(QString, tableName);
    QFETCH(QString, insert);
    QFETCH(QByteArray, exportedPart);
    const std::optional<Backend> backend = caseBackend();
    // Without a backend there is nothing to run on, and the case ends before a book is made. The
    // other tests on both kinds of book begin the same way.
    if (!backend)
        return;
    const TableFields& fields = *findTable(tableName);
    // These two outlive the block below, and nothing else does: the first book is gone by the time
    // the second is made, so the rows compared at the end can have come through the file alone.
    QString exported;
    QStringList before;
    {
        const TestBook work(*backend);
        // Clears the heading table in both books, so that the count and the comparison cover just
        // the rows inserted here, whatever a new book starts with.
        work.sql(QStringLiteral("DELETE FROM infoinventaire"));
        work.sql(insert);
        before = storedRows(work, fields);
        QVERIFY(before.size() >= 1);
        Database database(work.name());
        // The file lies in the system's temporary folder and not beside the first book, because it
        // is read after that book has gone out of scope. It is removed once it is loaded.
        exported = QDir::temp().filePath(QStringLiteral("vorn-roundtrip-%1.csv").arg(tableName));
        const ExportResult result = exportTable(database, fields, exported, ExportOptions{});
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.rows, before.size());
    }
    const QByteArray bytes = readAll(exported);
    // The first bytes are the first field's name, so a plain export writes no byte order mark and
    // puts no quotes around that title.
    QVERIFY(bytes.startsWith(fields.fields.first().toUtf8()));
    QVERIFY2(bytes.contains(exportedPart), bytes.constData());
    const TestBook empty(*backend);
    empty.sql(QStringLiteral("DELETE FROM infoinventaire"));
    CsvSource source;
    QVERIFY(source.load(exported));
    // The rows are still to be read at this point: importRows() below gets them from `source`, not
    // by opening the path again.
    QFile::remove(exported);
    // The titles are the table's field names in the table's order, which lets automaticMapping()
    // match all of them without a choice by hand.
    QCOMPARE(source.columns(), fields.fields);
    Database database(empty.name());
    ImportOptions options;
    // Leaves out the copy of the book made before an import. replaceAndMapping() leaves this
    // option alone and checks that copy.
    options.snapshot = false;
    const ImportResult result =
        importRows(database, fields, source, automaticMapping(source.columns(), fields), options);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.rows, before.size());
    // NULL shows as "<null>" in both lists, so a NULL that came back as an empty text, or the
    // other way round, fails here.
    QCOMPARE(storedRows(empty, fields), before);
}

void TestExchange::regionalAmounts_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Exports amounts in the German form, then reads a file in that form back into the same book. The
// locale travels in the options; the default locale stays C, so nothing here can pass by taking
// the form from the default.
void TestExchange::regionalAmounts()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const QTemporaryDir files;
    work.sql(QStringLiteral("INSERT INTO balance VALUES ('d', 'x', '', '1234.50', '-0.5', '')"));
    Database database(work.name());
    const QLocale german(QLocale::German, QLocale::Germany);
    // German uses the comma as decimal sign, so a comma as delimiter would split 1234,50 in two;
    // the semicolon is proposed instead. The C locale writes a period and keeps the comma.
    QCOMPARE(proposedDelimiter(german), ';');
    QCOMPARE(proposedDelimiter(QLocale::c()), ',');
    ExportOptions options;
    options.delimiter = ';';
    options.regionalAmounts = true;
    options.locale = german;
    const QString path = files.filePath(QStringLiteral("balance.csv"));
    QVERIFY(exportTable(database, table("balance"), path, options).ok);
    // The regional form changes the decimal sign and nothing else: 1234.50 goes out as 1234,50
    // with its last zero and without a thousands separator. The fields stored as '' go out as two
    // quotes, which sets them apart from a NULL, written as nothing at all.
    QCOMPARE(readAll(path),
             QByteArray("Date;Descriptions;F*;Debit;Credit;Balance\r\nd;x;\"\";1234,50;-0,5;\"\"\r\n"));

    // Read back in the regional form by the rule of typed amounts: "0,25" and "0.25" alike, a period
    // before three digits groups thousands in German.
    writeFile(path, "Date;Debit;Credit\r\ne;1.234,50;-0,5\r\nf;0.25;1.500\r\n");
    CsvSource source;
    QVERIFY(source.load(path));
    // Row e holds as many commas in its amounts as it holds semicolons; the delimiter must still
    // be found as the semicolon, or the amounts would fall apart.
    QCOMPARE(source.delimiter(), ';');
    ImportOptions importOptions;
    importOptions.amounts = AmountForm::Regional;
    importOptions.locale = german;
    importOptions.snapshot = false;
    const ImportResult result =
        importRows(database, table("balance"), source, automaticMapping(source.columns(), table("balance")),
                   importOptions);
    QVERIFY2(result.ok, qPrintable(result.message));
    // What is stored has a period and no grouping: 1.234,50 became 1234.50, -0,5 became -0.5, and
    // 1.500 became 1500 because three digits follow its period, while 0.25 kept its value. The row
    // 'd' was there before the import and is left out by the WHERE.
    QCOMPARE(work.sql(QStringLiteral(
                          R"(SELECT "Debit", "Credit" FROM balance WHERE "Date" IN ('e', 'f') ORDER BY )") +
                      work.rowKey()),
             QStringList({QStringLiteral("1234.50|-0.5"), QStringLiteral("0.25|1500")}));
}

// Each row gives the raw bytes, what must be found out about them, and the first value below the
// titles as it reads once delimiter and encoding are right.
void TestExchange::detection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<QString>("firstValue");
    using E = Encoding;
    QTest::newRow("comma utf-8") << QByteArray("a,b\r\nCrème,2\r\n") << ',' << int(E::Utf8) << false
                                 << "Crème";
    // The literal is split after the mark because a hex escape in C++ takes in all hex digits that
    // follow it: "\xBFa" would be read as a single escape. The value "x,1" shows that the comma
    // was left inside the field.
    QTest::newRow("semicolon bom") << QByteArray("\xEF\xBB\xBF"
                                                 "a;b\nx,1;2\n")
                                   << ';' << int(E::Utf8) << true << "x,1";
    QTest::newRow("tab") << QByteArray("a\tb\tc\n1\t2\t3\n") << '\t' << int(E::Utf8) << false << "1";
    // The bytes 80, 93 and 94 are the euro sign and curly quotes in Windows-1252 but control
    // characters in Latin-1, so their presence decides for Windows-1252. The curly quotes are
    // ordinary characters, not CSV quoting.
    QTest::newRow("windows-1252 euro")
        << QByteArray("a;b\n\x80 5;\x93q\x94\n") << ';' << int(E::Windows1252) << false << "€ 5";
    // The bytes E2 and E9 are the same letters in Latin-1 and Windows-1252. With nothing to tell
    // the two apart, Latin-1 is what is reported.
    QTest::newRow("latin-1") << QByteArray("a,b\nG\xE2teau,\xE9t\xE9\n") << ',' << int(E::Latin1) << false
                             << "Gâteau";
    // Inside the quotes the first row has two commas against a single semicolon outside.
    // Delimiters within quotes must not count, or the comma would win.
    QTest::newRow("quoted delimiters")
        << QByteArray("a;b\n\"1,2,3\";x\n\"4,5\";y\n") << ';' << int(E::Utf8) << false << "1,2,3";
    // A file of one column holds no delimiter at all; the comma is then the answer.
    QTest::newRow("one column") << QByteArray("a\nx\n") << ',' << int(E::Utf8) << false << "x";
}

void TestExchange::detection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, delimiter);
    QFETCH(int, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, firstValue);
    CsvSource source;
    source.loadBytes(bytes);
    QCOMPARE(source.delimiter(), delimiter);
    QCOMPARE(int(source.encoding()), encoding);
    QCOMPARE(source.hasByteOrderMark(), byteOrderMark);
    // If the byte order mark were left in the header, the first title would be two characters
    // long, and the "a" on the right would no longer equal it.
    QCOMPARE(source.columns().first(), QStringLiteral("a").left(source.columns().first().size()));
    SourceRow row;
    QVERIFY(source.next(row));
    QCOMPARE(QString::fromStdString(row.values[0]), firstValue);
}

// A file that is UTF-8 but for some bytes is refused unless its encoding is chosen; the pure cases
// are found as before.
void TestExchange::chosenEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("chosen"); // -1: found in the bytes
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("lastValue");
    using E = Encoding;
    const QByteArray mixed("Name\nCr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65\nCr\xE8me\n");
    QTest::newRow("UTF-8 then one Latin-1 byte")
        << mixed << -1 << "line 3 holds a byte that is not UTF-8, in a file that is UTF-8 elsewhere (line 2)"
        << "";
    QTest::newRow("Latin-1 byte first, UTF-8 after")
        << QByteArray("Name\nCr\xE8me\n\nCr\xC3\xA8me\n") << -1
        << "line 2 holds a byte that is not UTF-8, in a file that is UTF-8 elsewhere (line 4)"
        << "";
    QTest::newRow("sequence cut by the end")
        << QByteArray("Name\n\xC3\xA9t\xC3\xA9\nCr\xC3") << -1 << "line 3 holds a byte that is not UTF-8"
        << "";
    // The same bytes that are refused above load once an encoding is chosen. In Windows-1252 each
    // of these bytes is a character, so nothing can be malformed, and the last line reads as
    // meant.
    QTest::newRow("chosen Windows-1252") << mixed << int(E::Windows1252) << ""
                                         << "Crème";
    QTest::newRow("chosen UTF-8 on Latin-1")
        << QByteArray("Name\nx\nG\xE2teau\n") << int(E::Utf8) << "line 3 holds a byte that is not UTF-8"
        << "";
    // A choice is followed even where the bytes say otherwise: C3 A9 is one letter in UTF-8 but
    // two characters in Latin-1, and both are kept.
    QTest::newRow("chosen Latin-1 on UTF-8")
        << QByteArray("Name\n\xC3\xA9t\xC3\xA9\n") << int(E::Latin1) << ""
        << "Ã©tÃ©";
    QTest::newRow("all UTF-8") << QByteArray("Name\n\xE2\x82\xAC 5\n") << -1 << ""
                               << "€ 5";
    // C0 AF is a two-byte spelling of the slash, which UTF-8 forbids. As it is no valid sequence,
    // the file has no UTF-8 in it and is read a byte at a time, giving two characters and no
    // refusal for mixed encodings.
    QTest::newRow("overlong form is no UTF-8") << QByteArray("Name\nA\xC0\xAF\n") << -1 << ""
                                               << "AÀ¯";
}

void TestExchange::chosenEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, chosen);
    QFETCH(QString, refusal);
    QFETCH(QString, lastValue);
    CsvSource source;
    // No encoding at all lets the source find one itself; a given one is used without looking for
    // another. The number -1 stands for none, since the column is a plain int.
    const bool loaded =
        source.loadBytes(bytes, chosen < 0 ? std::nullopt : std::optional(static_cast<Encoding>(chosen)));
    // An empty refusal means that the file must load, so each row checks one of two outcomes, and
    // a file that wrongly loads fails as surely as one wrongly refused.
    QCOMPARE(loaded, refusal.isEmpty());
    if (!loaded) {
        QVERIFY2(source.error().contains(refusal), qPrintable(source.error()));
        return;
    }
    SourceRow row;
    QString last;
    while (source.next(row))
        last = QString::fromStdString(row.values[0]);
    // next() returns false at the end as well as on an error, so only the error text shows that
    // the loop above reached the end of the file.
    QCOMPARE(source.error(), QString());
    QCOMPARE(last, lastValue);
}

namespace {

// A named pipe fed without end by a shell command, as `vorn --import product fifo` meets it.
class EndlessPipe
{
public:
    // The command runs in a shell that opens the pipe for writing; that open waits until someone
    // opens the pipe for reading. The constructor can therefore return while the command has not
    // yet written a byte.
    EndlessPipe(const QString& folder, const QString& command)
        : path(QDir(folder).filePath(QStringLiteral("endless")))
    {
        // execute() waits until mkfifo has ended. The pipe must exist before the shell runs its
        // redirection, which would otherwise create an ordinary file at that path and fill the
        // disk without end.
        QProcess::execute(QStringLiteral("mkfifo"), {path});
        // After -c and its script, the first argument becomes $0 and the next $1. The second "sh"
        // is thus a mere name, and the path reaches the script as $1, where no blank or quote in
        // it can be read as shell syntax.
        writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), command + QStringLiteral(" > \"$1\""),
                                            QStringLiteral("sh"), path});
        writer.waitForStarted();
    }
    // The writer ends on the closed pipe.
    ~EndlessPipe() { writer.waitForFinished(30000); }
    QString path;
    QProcess writer;
};

} // namespace

// What cannot be a CSV file is refused at once, naming the line, however long the input goes on:
// read in pieces, never whole.
void TestExchange::refusedText_data()
{
    QTest::addColumn<QString>("input"); // bytes:, path:, pipe: a shell command writing without end
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal");
    // Built of fields of 1000 characters each, far below the limit for a single field, so that the
    // limit for the whole line is the one that is met. The loop stops a little past maxLineBytes.
    QByteArray longLine = "Name,Note\n";
    while (longLine.size() <= maxLineBytes + 1024)
        longLine += QByteArray(1000, 'x') + ',';
    QTest::newRow("17 MiB line") << "bytes" << longLine << "line 2 is longer than 16 MiB";
    // 2 << 20 is 2097152 bytes, twice the limit for a field. The line stays well below its own
    // limit of 16 MiB, so the two messages cannot be confused.
    QTest::newRow("2 MiB field") << "bytes" << QByteArray("Name\nTea\n") + QByteArray(2 << 20, 'x')
                                 << "line 3: a field is longer than 1 MiB";
    QTest::newRow("2 MiB quoted field") << "bytes" << QByteArray("Name\n\"") + QByteArray(2 << 20, '\n')
                                        << "line 2: a field is longer than 1 MiB";
    // The length is passed because a C string would end at the first NUL, and the byte under test
    // would never reach the source.
    QTest::newRow("NUL byte") << "bytes" << QByteArray("Name\nTea\nRi\0ce\n", 16)
                              << "line 3 holds a NUL byte: it is not a text file";
    // The bytes before the NUL mix UTF-8 with bytes that are not, which alone would be refused as
    // a mixed encoding. The NUL says more about the file, so its message is the one expected.
    QTest::newRow("binary, mixed bytes before its NUL")
        << "bytes" << QByteArray("Na\xE8me\xC3\xA9\n\xFFx\0y", 12) << "line 2 holds a NUL byte";
    QTest::newRow("empty") << "bytes" << QByteArray() << "the file is empty";
    QTest::newRow("byte order mark alone") << "bytes" << QByteArray("\xEF\xBB\xBF") << "the file is empty";
    QTest::newRow("blank lines") << "bytes" << QByteArray("\r\n  \n\n") << "has no header row";
    // The device gives NUL bytes for as long as it is read. Reading to the end first and judging
    // afterwards would never return.
    QTest::newRow("/dev/zero") << "path" << QByteArray("/dev/zero")
                               << "line 1 holds a NUL byte: it is not a text file";
    QTest::newRow("a folder") << "path" << QByteArray("/") << "it is a folder";
    QTest::newRow("pipe of NUL bytes")
        << "pipe" << QByteArray("cat /dev/zero") << "line 1 holds a NUL byte: it is not a text file";
    // With the line breaks taken out there is neither a delimiter nor a line end, so one field
    // grows without end. It meets the field's limit long before the line's.
    QTest::newRow("pipe without line breaks")
        << "pipe" << QByteArray("yes Tea | tr -d '\\n'") << "line 1: a field is longer than 1 MiB";
    // Turning the line breaks into commas gives endless short fields on one line. No field is too
    // long here, so the line's limit has to stop the reading.
    QTest::newRow("pipe of endless fields")
        << "pipe" << QByteArray("yes Tea | tr '\\n' ,") << "line 1 is longer than 16 MiB";
}

void TestExchange::refusedText()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    QTemporaryDir folder;
    // Declared outside the block, so that `source` is gone before the pipe's destructor runs. The
    // other way round, the destructor would wait for a writer that still has a reader, until its
    // 30 seconds ran out.
    std::optional<EndlessPipe> pipe;
    {
        CsvSource source;
        bool loaded = false;
        if (input == QLatin1String("bytes")) {
            loaded = source.loadBytes(bytes);
        } else if (input == QLatin1String("path")) {
            loaded = source.load(QString::fromUtf8(bytes));
        } else {
            pipe.emplace(folder.path(), QString::fromUtf8(bytes));
            loaded = source.load(pipe->path);
        }
        // What the header row passed is refused by the rows.
        SourceRow row;
        // The loop is skipped where load() refused the input already. Otherwise next() is called
        // until it returns false, and error() then holds the reason from whichever of the two
        // stopped.
        while (loaded && source.next(row)) {
        }
        QVERIFY2(source.error().contains(refusal), qPrintable(source.error()));
    }
}

void TestExchange::badRowChangesNothing_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("message");
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "word in Debit")
            << QByteArray("Date,Debit\r\n1,5\r\n\"multi\r\nline\",7\r\n3,ten\r\n4,6\r\n") << false
            << "line 5, column \"Debit\": \"ten\" is not a number for \"Debit\"";
        // Here the existing row is to be replaced and a good row comes before the bad one, so both
        // the removal and the first insert have to be undone.
        newBackendRow(backend, "word in Debit, replacing")
            << QByteArray("Date,Debit\n1,5\n2,ten\n") << true << "line 3, column \"Debit\"";
        newBackendRow(backend, "short row")
            << QByteArray("Date,Debit\n1,5\n2\n") << false << "line 3 has 1 fields";
        newBackendRow(backend, "open quote") << QByteArray("Date,Debit\n1,5\n\"2,6\n") << false << "line 3";
        newBackendRow(backend, "empty file, replacing") << QByteArray() << true << "the file is empty";
        newBackendRow(backend, "blank lines") << QByteArray("\n\n") << false << "has no header row";
        newBackendRow(backend, "28 digits and more")
            << QByteArray("Date,Credit\n1,99999999999999999999999999999\n") << false
            << "line 2, column \"Credit\"";
        // A value the import's own reading takes but the table's CHECK refuses (its blank), in the
        // middle of the rows a server takes in one statement: the refusal names its line.
        newBackendRow(backend, "the table refuses a row among many")
            << balanceLines(1200, 777, "\" 5\"") << false
            << "The import stopped at line 777, column \"Debit\": The field 'Debit' takes numbers only: ' 5' "
               "was not saved. Nothing was changed.";
    }
}

// Imports a file that must be refused into a book with one row. The message has to say that
// nothing was changed, and the stored rows must bear it out; in the replacing cases the old row
// has to be there still.
void TestExchange::badRowChangesNothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, replace);
    QFETCH(QString, message);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    work.sql(QStringLiteral(R"(INSERT INTO balance ("Date", "Debit") VALUES ('kept', '1'))"));
    const QStringList before = storedRows(work, table("balance"));
    Database database(work.name());
    CsvSource source;
    // The result is not checked, as some of the inputs are refused right here. importRows() is
    // called all the same and must report the source's own error with its usual words about the
    // book.
    source.loadBytes(csv);
    ImportOptions options;
    options.mode = replace ? ImportMode::Replace : ImportMode::Append;
    const ImportResult result = importRows(database, table("balance"), source,
                                           automaticMapping(source.columns(), table("balance")), options);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(message), qPrintable(result.message));
    QVERIFY(result.message.contains(QStringLiteral("Nothing was changed")));
    QCOMPARE(result.rows, 0);
    QCOMPARE(storedRows(work, table("balance")), before);
}

void TestExchange::replaceAndMapping_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Covers how titles are matched to fields, a mapping changed by hand, the count of replaced rows,
// and the snapshot that is taken before the import.
void TestExchange::replaceAndMapping()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('old 1'), ('old 2')"));
    Database database(work.name());
    QCOMPARE(tableRowCount(database, table("product")), 2);
    CsvSource source;
    // Titles match without regard to case, outer blanks and runs of blanks, so the first column is
    // the product name. The third has the same name, but that field is taken already and the
    // column is skipped.
    source.loadBytes("  product   NAME ,Price,PRODUCT NAME,Note\nTea,3.5,dup,x\n");
    const ColumnMapping automatic = automaticMapping(source.columns(), table("product"));
    // One entry for each column of the file, holding the index of the table's field or -1 to skip
    // it. "Price" gets -1 too: a part of the name "Price -kg or by unit-" is not enough.
    QCOMPARE(automatic, (ColumnMapping{0, -1, -1, -1}));
    QVERIFY(!mapsCompletely(source.columns(), table("product")));
    ColumnMapping byHand = automatic;
    byHand[1] = 5; // Price -> "Price -kg or by unit-"; the rest skipped
    ImportOptions options;
    options.mode = ImportMode::Replace;
    const ImportResult result = importRows(database, table("product"), source, byHand, options);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.replaced, 2);
    // The product number was mapped to no column, so it is NULL and not an empty text. The values
    // "dup" and "x" were skipped and must not turn up, nor may the two old rows.
    QCOMPARE(work.sql(QStringLiteral(R"(SELECT "Product Name", "Price -kg or by unit-", "Product Number" )"
                                     R"(FROM product)")),
             QStringList{QStringLiteral("Tea|3.5|<null>")});
    if (*backend == Backend::Server) {
        // A server book keeps no file to copy: the note says what stands for the snapshot.
        QCOMPARE(result.snapshotNote, serverSnapshotNote());
        return;
    }
    // The snapshot taken before the import is there to go back to.
    QVERIFY(result.snapshotNote.isEmpty());
    // Snapshots lie in a folder named after the database file with ".backups" added. The pattern
    // fixes just the end of the name, so what stands before it does not matter here.
    QVERIFY(!QDir(work.name() + QStringLiteral(".backups"))
                 .entryList({QStringLiteral("*before import.MDB")})
                 .isEmpty());
}

// The database's own sentence set in the import's: one stop between them, not two.
void TestExchange::readOnlyFileMessage()
{
    WorkFolder work;
    // The source is sound and the mapping complete, so the first thing that can fail is the
    // writing itself, refused by the connection.
    Database database(work.databasePath(), Database::Access::ReadOnly);
    CsvSource source;
    QVERIFY(source.loadBytes("Date,Debit\n1,5\n"));
    ImportOptions options;
    options.snapshot = false;
    const ImportResult result = importRows(database, table("balance"), source,
                                           automaticMapping(source.columns(), table("balance")), options);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(QStringLiteral("can only be read: the change was not saved. Nothing was "
                                                    "changed.")),
             qPrintable(result.message));
    QVERIFY2(!result.message.contains(QStringLiteral("..")), qPrintable(result.message));
}

void TestExchange::cancelledExportLeavesNoFile_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Cancels an export midway over a file that is there already. The old file must keep its content,
// and no half-written one may be left beside it.
void TestExchange::cancelledExportLeavesNoFile()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const QTemporaryDir files;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO product (\"Product Name\") SELECT 'p' || i FROM n"));
    Database database(work.name());
    const QString path = files.filePath(QStringLiteral("out.csv"));
    // The older file makes the test stricter: an export that opened its target for writing at the
    // start would empty it, and the cancel could not bring the content back.
    writeFile(path, "older file\n");
    qint64 seen = 0;
    // Returning false asks the export to stop. With 20000 rows it goes on until a report of 8192
    // or more rows and still has thousands to write, so the cancel falls in the middle.
    const ExportResult result =
        exportTable(database, table("product"), path, ExportOptions{}, [&](qint64 done, qint64 total) {
            seen = total;
            return done < 8192;
        });
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok);
    QCOMPARE(seen, 20000);
    QCOMPARE(readAll(path), QByteArray("older file\n"));
    // The pattern also finds names that go on after "out.csv", hidden ones included, as a
    // temporary file beside the target might have. One match means that just the older file is
    // there.
    QCOMPARE(QDir(files.path()).entryList({QStringLiteral("out.csv*")}, QDir::Files | QDir::Hidden).size(),
             1);
}

void TestExchange::filteredExportCountsOnce_data()
{
    QTest::addColumn<qint64>("knownRows"); // what the list counted; -1: no list
    QTest::addColumn<int>("counts");       // count statements the export runs
    QTest::addColumn<qint64>("total");     // what the progress is told
    QTest::newRow("rows a list counted") << qint64(2000) << 0 << qint64(2000);
    QTest::newRow("no list") << qint64(-1) << 1 << qint64(2000);
}

// The rows a list shows were counted by the list: the export reads its filter once, to write them.
void TestExchange::filteredExportCountsOnce()
{
    QFETCH(qint64, knownRows);
    QFETCH(int, counts);
    QFETCH(qint64, total);
    WorkFolder work;
    // The remainder of i by 5 gives five names, p0 to p4, with 1000 rows each. The filter on p1
    // and p2 therefore leaves 2000 rows of the 5000, and a total of 5000 would show that the
    // filter was left out.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                            "INSERT INTO product (\"Product Name\") SELECT 'p' || (i % 5) FROM n"));
    Database database(work.databasePath());
    QStringList run;
    // SQLite calls the function when a statement begins to run, and the text of each is collected
    // in `run`. A C callback can capture nothing, so the list is handed over as the context
    // pointer.
    sqlite3_trace_v2(
        database.fileHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void* into, void* statement, void*) {
            static_cast<QStringList*>(into)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
            return 0;
        },
        &run);
    ExportOptions options;
    options.rows.filter = SqlCondition{QStringLiteral("\"Product Name\" IN (?, ?)"), {"p1", "p2"}};
    // With -1 the export has to count the rows itself for its progress, with one statement; with a
    // number from the list it takes that and runs none. In both cases the progress is told 2000.
    options.knownRows = knownRows;
    qint64 told = 0;
    const ExportResult result =
        exportTable(database, table("product"), work.path() + QStringLiteral("/out.csv"), options,
                    [&](qint64, qint64 all) {
                        told = all;
                        return true;
                    });
    // Turned off before the function ends: `run` was declared after `database` and is destroyed
    // first, so a statement run while the database closes would be added to a list that no longer
    // exists.
    sqlite3_trace_v2(database.fileHandle(), 0, nullptr, nullptr);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.rows, 2000);
    QCOMPARE(told, total);
    // Counts by the text of the statements, in either case of letters. It holds as long as the
    // export spells its counting as count(*).
    QCOMPARE(run.filter(QStringLiteral("count(*)"), Qt::CaseInsensitive).size(), counts);
}

// A table source made here, in the shape an Access file of Vorn 1.0 gives its tables.
class ListSource : public RowSource
{
public:
    ListSource(QStringList columns, QList<QStringList> rows)
        : names(std::move(columns)), rows(std::move(rows))
    {
    }
    QStringList columns() const override { return names; }
    bool next(SourceRow& row) override
    {
        if (at >= rows.size())
            return false;
        // Places are counted from 1, as a user counts rows in a table.
        row.place = at + 1;
        // The caller hands in the same row again and again, so the values of the last call must go
        // first, or the row would grow with each one.
        row.values.clear();
        row.missing.clear();
        // Values and flags run in step, one flag for each value; none is marked as missing in this
        // source.
        for (const QString& value : rows[at]) {
            row.values.push_back(value.toStdString());
            row.missing.push_back(false);
        }
        ++at;
        return true;
    }
    QString error() const override { return {}; }
    // The word that stands before a place in messages: a table has rows where a CSV file has
    // lines.
    QString placeWord() const override { return QStringLiteral("row"); }
    // Says that amounts come with a period and no grouping, so the import must not read them by
    // the locale. vornTablesMapWithoutQuestions() relies on this under a German default.
    bool amountsInStoredForm() const override { return true; }

private:
    QStringList names;
    QList<QStringList> rows;
    // The index of the next row. It only moves forward, so a source can be read through once.
    qsizetype at = 0;
};

void TestExchange::vornTablesMapWithoutQuestions_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// The tables of a Vorn file must map without a question, whatever the order of their columns or
// the case of their names, and their amounts must pass unchanged under any locale.
void TestExchange::vornTablesMapWithoutQuestions()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    for (const TableFields& fields : vornTables()) {
        // The reversed order shows that columns are found by name, not by position.
        QStringList shuffled = fields.fields;
        std::reverse(shuffled.begin(), shuffled.end());
        QVERIFY2(mapsCompletely(shuffled, fields), qPrintable(fields.name));
        // Compares addresses: findTable() must return the very entry of vornTables(), not a copy,
        // and must find it without regard to case.
        QVERIFY(findTable(fields.name.toUpper()) == &fields);
    }
    // One unknown column is enough to make a mapping incomplete, so that it is left to the user.
    QVERIFY(!mapsCompletely({QStringLiteral("Product Name"), QStringLiteral("Colour")}, table("product")));
    // German amounts in the stored form from a database table are read as stored, whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TestBook work(*backend);
    Database database(work.name());
    ListSource source({QStringLiteral("debit"), QStringLiteral("DATE")},
                      {{QStringLiteral("1.234"), QStringLiteral("x")}});
    const ImportResult result =
        importRows(database, table("balance"), source, automaticMapping(source.columns(), table("balance")),
                   ImportOptions{});
    QVERIFY2(result.ok, qPrintable(result.message));
    // By German rules 1.234 would be 1234, since three digits follow the period. Kept as 1.234, it
    // shows that the source's word about the stored form counts. The columns came as debit and
    // DATE and were still put in the right fields.
    QCOMPARE(work.sql(QStringLiteral(R"(SELECT "Date", "Debit" FROM balance)")),
             QStringList{QStringLiteral("x|1.234")});
}

// Imports the products of a foreign Access database through a mapping made by hand, and checks the
// rows and the sum of the prices against figures found by another program.
void TestExchange::northwindProducts()
{
    const QString path = accessFixture(QStringLiteral("nwind.mdb"));
    // Without the fixture's path there is nothing to read, and the test ends here. The other tests
    // on Access files do the same.
    if (path.isEmpty())
        return;
    QString error;
    const auto access = AccessFile::open(path, error);
    QVERIFY2(access, qPrintable(error));
    QVERIFY(access->tables().contains(QStringLiteral("Products")));
    // A table name with a letter outside ASCII shows that names are decoded properly, not just
    // values.
    QVERIFY(access->tables().contains(QStringLiteral("Umsätze")));
    auto products = access->table(QStringLiteral("Products"), error);
    QVERIFY2(products, qPrintable(error));
    // Starts with each column skipped and then gives four of them a field. The index is the place
    // of the column in the Access table, the value that of the field in "product": 5 is the price
    // for a unit, as in replaceAndMapping().
    ColumnMapping mapping(products->columns().size(), -1);
    mapping[products->columns().indexOf(QStringLiteral("ProductName"))] = 0;
    mapping[products->columns().indexOf(QStringLiteral("ProductID"))] = 1;
    mapping[products->columns().indexOf(QStringLiteral("UnitPrice"))] = 5;
    mapping[products->columns().indexOf(QStringLiteral("UnitsInStock"))] = 6;
    WorkFolder work;
    Database database(work.databasePath());
    const ImportResult result = importRows(database, table("product"), *products, mapping, ImportOptions{});
    QVERIFY2(result.ok, qPrintable(result.message));

    // The figures of mdbtools' own view of the table, summed apart from this program:
    //   mdb-export nwind.mdb Products | python3 -c 'import csv, sys, decimal;
    //   rows = list(csv.DictReader(sys.stdin)); print(len(rows), sum(decimal.Decimal(r["UnitPrice"]) for r in
    //   rows))'
    QCOMPARE(result.rows, 77);
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("77")});
    // Decimal adds without rounding, so the sum can be compared as text. With binary floating
    // point, 77 prices could add up to something a little off 2222.71.
    Decimal total;
    for (const QString& value : work.sql(QStringLiteral("SELECT \"Price -kg or by unit-\" FROM product")))
        total = *total.added(*Decimal::parse(value, QLocale::c()));
    QCOMPARE(total.toCanonicalText(), QStringLiteral("2222.71"));
    QVERIFY(work.sql(QStringLiteral("SELECT 1 FROM product WHERE \"Product Name\" = 'Chai'")).size() == 1);
}

// Reads a table of dates and compares each value with what the mdb-export program prints for the
// same file. That program has to be installed for this test.
void TestExchange::jet4Dates()
{
    const QString path = accessFixture(QStringLiteral("DateTestDatabase.mdb"));
    if (path.isEmpty())
        return;
    QString error;
    const auto access = AccessFile::open(path, error);
    QVERIFY2(access, qPrintable(error));
    QCOMPARE(access->tables(), QStringList{QStringLiteral("DateTest")});
    auto dates = access->table(QStringLiteral("DateTest"), error);
    QVERIFY2(dates, qPrintable(error));
    // The same dates as mdbtools' own export gives them in that form.
    QProcess exporter;
    // -D and -T set the formats for dates and for dates with a time. Both get the same one, which
    // is the form this program gives to a date read from an Access file.
    exporter.start(QStringLiteral("mdb-export"),
                   {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
                    QStringLiteral("%Y-%m-%d %H:%M:%S"), path, QStringLiteral("DateTest")});
    QVERIFY(exporter.waitForFinished(30000));
    CsvSource expected;
    expected.loadBytes(exporter.readAllStandardOutput());
    QCOMPARE(dates->columns(), expected.columns());
    SourceRow ours;
    SourceRow theirs;
    int rows = 0;
    int seenDates = 0;
    // The loop follows the expected rows, and each needs a row of ours. The check after the loop
    // that ours are at their end too makes the counts equal; without it, extra rows would go
    // unseen.
    while (expected.next(theirs)) {
        QVERIFY(dates->next(ours));
        QCOMPARE(ours.values, theirs.values);
        // Counts the values that really are dates. Two empty outputs, or two that both lost their
        // dates, would compare equal, and the checks on the counts below rule that out.
        for (const std::string& value : ours.values) {
            if (QDateTime::fromString(QString::fromStdString(value), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid())
                ++seenDates;
        }
        ++rows;
    }
    QVERIFY(!dates->next(ours));
    QVERIFY(rows > 0);
    QVERIFY(seenDates > 0);
}

// Opens the newer .accdb format and reads one table to its end. Nothing is compared by value; the
// test shows that the format is opened and that rows come out.
void TestExchange::accdbOpens()
{
    const QString path = accessFixture(QStringLiteral("ASampleDatabase.accdb"));
    if (path.isEmpty())
        return;
    QString error;
    const auto access = AccessFile::open(path, error);
    QVERIFY2(access, qPrintable(error));
    QVERIFY(access->tables().contains(QStringLiteral("Asset Items")));
    auto items = access->table(QStringLiteral("Asset Items"), error);
    QVERIFY2(items, qPrintable(error));
    QVERIFY(items->columns().size() > 1);
    SourceRow row;
    int rows = 0;
    while (items->next(row))
        ++rows;
    QVERIFY(rows > 0);
}

void TestExchange::damagedAccessFile_data()
{
    // The number of bytes kept from the start of the file. Two values are signs instead: -1 puts a
    // CSV text in its place, and -2 keeps half of the file, whatever its size.
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("message");
    QTest::newRow("first page cut") << 600 << "cut.mdb is damaged or cut short";
    QTest::newRow("two pages") << 4096 << "cut.mdb is damaged or cut short";
    // At this length the file still opens, but some tables can no longer be read whole. The
    // message must name them, and it begins with other words than for a file that cannot be opened
    // at all.
    QTest::newRow("tables cut off") << 100000 << "cut.mdb is damaged: its tables Order Details, Orders";
    // An empty message makes this a test of endurance: what can still be read is left open, and
    // the reading just has to come to an end.
    QTest::newRow("half") << -2 << "";
    QTest::newRow("not access") << -1 << "not a Microsoft Access database";
}

void TestExchange::damagedAccessFile()
{
    QFETCH(int, keep);
    QFETCH(QString, message);
    const QString northwind = accessFixture(QStringLiteral("nwind.mdb"));
    if (northwind.isEmpty())
        return;
    WorkFolder work(false);
    const QByteArray whole = readAll(northwind);
    // Makes sure that the fixture was read and that cutting it at 4096 bytes really takes
    // something away.
    QVERIFY(whole.size() > 8192);
    const QString path = work.path() + QStringLiteral("/cut.mdb");
    if (keep == -1)
        writeFile(path, "Date,Debit\n1,2\n");
    else
        writeFile(path, whole.left(keep == -2 ? whole.size() / 2 : keep));
    if (!message.isEmpty()) {
        VornImportReport report;
        QVERIFY(!importVornAccessFile(path, QString(), report));
        QVERIFY2(report.message.contains(message), qPrintable(report.message));
        // The new Vorn file beside the Access file must not be left behind after a refusal, or it
        // would look like a finished import.
        QVERIFY(!QFile::exists(besideAccessFile(path)));
        // The program says so in one line; libmdb's own lines stay off the terminal.
        QProcess vorn;
        vorn.start(qEnvironmentVariable("VORN_BINARY"), {QStringLiteral("--import-access"), path});
        QVERIFY(vorn.waitForFinished(60000));
        QCOMPARE(vorn.exitCode(), 1);
        QCOMPARE(vorn.readAllStandardOutput(), QByteArray());
        const QStringList said =
            QString::fromUtf8(vorn.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("vorn: ")) && said[0].contains(message),
                 qPrintable(said[0]));
        return;
    }
    // Cut in half: what can be read is read, and whatever cannot ends without a crash.
    QString error;
    const auto access = AccessFile::open(path, error);
    if (access) {
        for (const QString& name : access->tables()) {
            auto rows = access->table(name, error);
            SourceRow row;
            // A table of a damaged file may not open, in which case the pointer is null. Rows that
            // do come are read to the end and dropped.
            while (rows && rows->next(row)) {
            }
        }
    } else {
        // If the file does not open at all, the user must be told why.
        QVERIFY(!error.isEmpty());
    }
}

// A path given as the Access file that is none says what it is, for a user who cannot read the
// file too (the program runs as another user where this test runs as root, whom nothing stops).
void TestExchange::accessPathRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder") << "folder.mdb"
                              << "folder.mdb is a folder, not a Microsoft Access database";
    QTest::newRow("unreadable") << "locked.mdb"
                                << "locked.mdb cannot be read: Permission denied";
    QTest::newRow("a pipe") << "pipe.mdb"
                            << "pipe.mdb is not a file but a pipe or a device";
    QTest::newRow("missing") << "none.mdb"
                             << "The file none.mdb was not found";
}

void TestExchange::accessPathRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    WorkFolder work(false);
    const QDir folder(work.path());
    QVERIFY(folder.mkdir(QStringLiteral("folder.mdb")));
    // The file begins like an Access database, but all its permissions are taken away next, so the
    // program cannot learn that from its content and has to report the failed reading.
    writeFile(folder.filePath(QStringLiteral("locked.mdb")), "Standard Jet DB");
    QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("locked.mdb")), QFile::Permissions()));
    // Nobody writes to this pipe, so a program that opened it to look at its first bytes would
    // wait for good. It has to look at the kind of file first; the time limit below catches it if
    // not.
    QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {folder.filePath(QStringLiteral("pipe.mdb"))}), 0);
    // Gives other users the right to list and enter the folder. Where the program runs as another
    // user, each case would otherwise fail at the folder and never reach its own message.
    QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
    QStringList command{qEnvironmentVariable("VORN_BINARY"), QStringLiteral("--import-access"),
                        folder.filePath(name)};
    // File permissions do not stop root, so the locked file would be readable. setpriv starts the
    // program under the unprivileged number 65534 and without extra groups, which makes the
    // permissions count again.
    if (geteuid() == 0)
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                  command;
    QProcess vorn;
    // start() takes the list by reference, so it sees the list as takeFirst() leaves it: the
    // program is gone from the front and just its arguments remain, whichever of the two the
    // compiler evaluates first.
    vorn.start(command.takeFirst(), command);
    QVERIFY(vorn.waitForFinished(30000));
    QCOMPARE(vorn.exitCode(), 1);
    const QString said = QString::fromUtf8(vorn.readAllStandardError());
    QVERIFY2(said.contains(message), qPrintable(said));
}

// An Access database given as the database file (vorn OLD.mdb) is offered to be brought into a new
// Vorn file beside it; one of other tables than Vorn 1.0's opens the Import window on it to map
// them by hand. The Access file is never written.
void TestExchange::accessFileOfferedAsDatabase_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("madeBefore");
    QTest::addColumn<QString>("question");
    QTest::newRow("declined")
        << "no" << false
        << "nwind.mdb is a Microsoft Access database, which Vorn reads but never writes.\n"
           "Bring its tables into a new Vorn file beside it, nwind (Vorn).MDB?";
    QTest::newRow("accepted") << "yes" << false << "Bring its tables into a new Vorn file beside it";
    QTest::newRow("made before")
        << "yes" << true << "Its tables were brought into nwind (Vorn).MDB before. Open nwind (Vorn).MDB?";
}

// Answers the question about an Access file in the way the row says, then checks which file is to
// be opened, what became of the Import window, and that the Access file kept each of its bytes.
void TestExchange::accessFileOfferedAsDatabase()
{
    QFETCH(QString, answer);
    QFETCH(bool, madeBefore);
    QFETCH(QString, question);
    const QString northwind = accessFixture(QStringLiteral("nwind.mdb"));
    if (northwind.isEmpty())
        return;
    WorkFolder work(false);
    const QString access = work.path() + QStringLiteral("/nwind.mdb");
    // Works on a copy in the work folder, as the new file is made beside the Access file. The
    // bytes kept in `before` are compared at the very end.
    QVERIFY(QFile::copy(northwind, access));
    const QByteArray before = readAll(access);
    const QString beside = work.path() + QStringLiteral("/nwind (Vorn).MDB");
    // A Vorn file that is there already changes the question: it offers to open that file instead
    // of bringing the tables in again.
    if (madeBefore)
        QVERIFY(WorkFolder::makeDatabase(beside));
    MessageLog messages;
    messages.answers = {answer == QLatin1String("yes") ? platform::MessageAnswer::Yes
                                                       : platform::MessageAnswer::No};
    // The Import window, should it open, is looked at and closed as soon as it is up.
    QStringList sourceTables;
    // Looks every 10 ms whether the Import window is the active modal one, and sets itself up
    // again if not. It has to be a named std::function to do that, and it must outlive the timers
    // that refer to it.
    std::function<void()> closeImportWindow = [&] {
        auto* window = qobject_cast<frmimport*>(QApplication::activeModalWidget());
        if (!window) {
            QTimer::singleShot(10, closeImportWindow);
            return;
        }
        auto* tables = window->findChild<QComboBox*>(QStringLiteral("cboSourceTable"));
        for (int i = 0; tables && i < tables->count(); ++i)
            sourceTables << tables->itemText(i);
        window->close();
    };
    // Set up before the call that opens the window, because that call does not return until the
    // window is closed; the timer fires in the window's own event loop. In the other cases no
    // window comes, and the search would never end.
    if (answer == QLatin1String("yes") && !madeBefore)
        QTimer::singleShot(0, closeImportWindow);

    QVERIFY(isAccessFile(access));
    const QString opened = offerAccessImport(access);
    QVERIFY(!messages.texts.isEmpty());
    QVERIFY2(messages.texts[0].contains(question), qPrintable(messages.texts[0]));
    if (answer == QLatin1String("no")) {
        QCOMPARE(opened, QString());
        QVERIFY(!QFile::exists(beside));
    } else {
        // Both paths are made absolute first, so that the same file written in another way still
        // compares equal.
        QCOMPARE(QFileInfo(opened).absoluteFilePath(), QFileInfo(beside).absoluteFilePath());
        // A Vorn file, ready to be opened in its place.
        const Database database(opened);
        // No products yet: the tables of this database are not Vorn's own, and the Import window
        // was closed without importing anything.
        QCOMPARE(tableRowCount(database, table("product")), 0);
        if (!madeBefore)
            QVERIFY2(sourceTables.contains(QStringLiteral("Products")), qPrintable(sourceTables.join(", ")));
    }
    QCOMPARE(readAll(access), before);
}

// Finds a control by its object name at any depth in the window. A wrong name or type ends the
// whole test program with that name in the message, so callers can use the result without a check
// for null.
template <typename T> T* control(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The Import window as a user meets it: Browse... picks a Latin-1 file with semicolons, the
// format found is shown, one column is mapped by hand, Replace asks with the count.
void TestExchange::dialogImportsCsv_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Goes through the Import window as a user does, by clicks, and checks at each step what the
// window shows before the import changes the table.
void TestExchange::dialogImportsCsv()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const QTemporaryDir files;
    MessageLog messages;
    // One answer, for the question that Replace asks. The second message reports the result.
    messages.answers = {platform::MessageAnswer::Yes};
    work.sql(QStringLiteral(R"(INSERT INTO balance ("Date") VALUES ('old 1'), ('old 2'), ('old 3'))"));
    const QString path = files.filePath(QStringLiteral("relevé.csv"));
    // The byte E9 is é in Latin-1. It stands in a title as well as in the values, so the encoding
    // matters to the mapping too.
    writeFile(path, "Date;Libell\xE9;Debit\r\n2/1;Caf\xE9;1.5\r\n3/1;Th\xE9;2\r\n");
    // Takes the place of the file dialog, which would wait for a user. The function refers to the
    // local path, so each test that presses Browse sets its own.
    frmimport::setFileChooser([&](QWidget*) { return path; });
    frmimport window(work.name());
    // Amounts are read in the stored form unless asked otherwise: what an export writes.
    QVERIFY(
        control<QComboBox>(window, "cboAmounts")->currentText().startsWith(QStringLiteral("stored form")));
    QTest::mouseClick(control<QPushButton>(window, "cmdBrowse"), Qt::LeftButton);
    QCOMPARE(control<QComboBox>(window, "cboDelimiter")->currentText(), QStringLiteral("semicolon"));
    QCOMPARE(control<QComboBox>(window, "cboEncoding")->currentText(), QStringLiteral("Latin-1"));
    QVERIFY(control<QLabel>(window, "lblDetected")->text().contains(QStringLiteral("Latin-1")));
    auto* preview = control<QTableWidget>(window, "grdPreview");
    QCOMPARE(preview->rowCount(), 2);
    auto* target = control<QComboBox>(window, "cboTable");
    target->setCurrentIndex(3);
    // Setting the index in code does not send activated(), which Qt keeps for a choice by the
    // user. The window listens to that signal, so it is sent by hand, here and for the other boxes
    // below.
    emit target->activated(3);
    QCOMPARE(target->currentText(), QStringLiteral("Balance sheet"));
    // Date and Debit are found by name; the description waits for a hand, Debit is skipped by hand.
    QCOMPARE(control<QComboBox>(window, "cboField(0)")->currentText(), QStringLiteral("Date"));
    // "Libellé" is the name of no field, so the column is skipped until someone maps it.
    QCOMPARE(control<QComboBox>(window, "cboField(1)")->currentText(), QStringLiteral("(skip)"));
    QCOMPARE(control<QComboBox>(window, "cboField(2)")->currentText(), QStringLiteral("Debit"));
    // The preview shows the mapped columns alone. Now that is Date and Debit, so the second cell
    // is the amount 1.5; once Debit is skipped and the description mapped, there are still two
    // columns, but the same cell holds "Café".
    QCOMPARE(preview->columnCount(), 2);
    QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("1.5"));
    auto* description = control<QComboBox>(window, "cboField(1)");
    description->setCurrentText(QStringLiteral("Descriptions"));
    emit description->activated(description->currentIndex());
    auto* debit = control<QComboBox>(window, "cboField(2)");
    debit->setCurrentIndex(0);
    emit debit->activated(0);
    QCOMPARE(preview->columnCount(), 2);
    QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("Café"));
    QTest::mouseClick(control<QRadioButton>(window, "optReplace"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(window, "cmdImport"), Qt::LeftButton);
    // The question and the report, in this order. A third message, or a missing question, fails
    // here before the texts are looked at.
    QCOMPARE(messages.texts.size(), 2);
    QCOMPARE(messages.texts[0],
             QStringLiteral("Replace the 3 rows of Balance sheet with the rows of relevé.csv?"));
    QVERIFY2(messages.texts[1].contains(QStringLiteral("2 rows were imported into Balance sheet")),
             qPrintable(messages.texts[1]));
    // The three old rows are gone. Debit is NULL in both new ones although the file has amounts,
    // because its column was skipped by hand.
    QCOMPARE(work.sql(QStringLiteral(R"(SELECT "Date", "Descriptions", "Debit" FROM balance ORDER BY )") +
                      work.rowKey()),
             (QStringList{QStringLiteral("2/1|Café|<null>"), QStringLiteral("3/1|Thé|<null>")}));
}

// Replace first counts the rows it would replace: where the file cannot be read, the error's own
// words are shown and nothing is asked or imported.
void TestExchange::dialogReplaceOnUnreadableFileSaysWhy()
{
    WorkFolder work;
    MessageLog messages;
    const QString path = work.path() + QStringLiteral("/rows.csv");
    writeFile(path, "Date,Descriptions\r\n2/1,Coffee\r\n");
    frmimport::setFileChooser([&](QWidget*) { return path; });
    frmimport window(work.databasePath());
    QTest::mouseClick(control<QPushButton>(window, "cmdBrowse"), Qt::LeftButton);
    // Spoils the database after the window has opened and read the CSV file, so that the first
    // thing to fail is the counting for Replace.
    writeFile(work.databasePath(), QByteArray(4096, 'x'));
    QTest::mouseClick(control<QRadioButton>(window, "optReplace"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(window, "cmdImport"), Qt::LeftButton);
    // A single message: neither the question with a count nor a report of an import came beside
    // the error.
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(QStringLiteral("not a database")), qPrintable(messages.texts[0]));
}

// The import runs on a worker with its progress over the window: Cancel, pressed once rows were
// stored in the import's transaction, leaves the table as it was and says so.
void TestExchange::dialogCancelledImportChangesNothing()
{
    WorkFolder work;
    MessageLog messages;
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('kept')"));
    const QStringList before = quotedRows(work, table("product"));
    // 20000 rows, so that the import reports its progress while it stores them; the hook below
    // waits for such a report.
    QByteArray csv = "Product Name,Price -kg or by unit-\r\n";
    for (int row = 0; row < 20000; ++row)
        csv += "Flour " + QByteArray::number(row) + ",1.5\r\n";
    const QString path = work.path() + QStringLiteral("/products.csv");
    writeFile(path, csv);
    frmimport::setFileChooser([&](QWidget*) { return path; });
    frmimport window(work.databasePath());
    window.show();
    QTest::mouseClick(control<QPushButton>(window, "cmdBrowse"), Qt::LeftButton);
    QCOMPARE(control<QComboBox>(window, "cboTable")->currentText(), QStringLiteral("Purchases"));
    // The job is held at its first report of stored rows until Cancel has reached it.
    std::atomic<bool> held{false};
    // The hook is called on the worker thread with each report. It lets the early phases pass and
    // then waits until the cancel has arrived; without it, a fast import could be over before the
    // click. `held` is atomic because the worker sets it and the test reads it.
    LongWork::setWorkerHook([&](WorkContext& context, const LongWork::Progress& reported) {
        if (!reported.phase.endsWith(QStringLiteral(" rows...")))
            return;
        held = true;
        while (!context.cancelled())
            QThread::msleep(1);
    });
    // Has to be arranged before the click on Import, which does not return until the import is
    // over.
    whenShown<WorkProgress>([](WorkProgress* progress) {
        QTest::mouseClick(control<QPushButton>(progress, "cmdCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(window, "cmdImport"), Qt::LeftButton);
    // The hook belongs to LongWork as a whole and refers to a local variable, so it is taken out
    // before the function ends; left in, it would hold up any later work that reports rows.
    LongWork::setWorkerHook({});
    // Proves that the cancel came while rows were being stored. Without this check the test would
    // also pass if the import had been stopped before its first row.
    QVERIFY(held);
    QCOMPARE(messages.texts, QStringList{QStringLiteral("The import was cancelled; nothing was changed.")});
    QCOMPARE(quotedRows(work, table("product")), before);
    // After a cancel the window stays, so that the user can start again with the same choices.
    QVERIFY(window.isVisible());
    window.unload();
}

// A path typed into the File box is read when Enter is pressed there or the box is left, without
// importing; a file refused for one byte of another encoding reads once its encoding is chosen.
void TestExchange::dialogTakesTypedPath_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("Enter") << true;
    QTest::newRow("leaving the box") << false;
}

void TestExchange::dialogTakesTypedPath()
{
    QFETCH(bool, enter);
    WorkFolder work;
    MessageLog messages;
    const QString path = work.path() + QStringLiteral("/mixed.csv");
    writeFile(path, "Product Name;Total Price of product\nCr\xC3\xA8me;2\nG\xE2teau;3\n");
    frmimport window(work.databasePath());
    window.show();
    // Keys and changes of focus go to the active window, so the typing has to wait until this one
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* file = control<QLineEdit>(window, "txtFile");
    file->setFocus();
    QTest::keyClicks(file, path);
    // The two ways that finish a typed path. Moving the focus to another control makes the box
    // lose it, as a click or the Tab key would.
    if (enter)
        QTest::keyClick(file, Qt::Key_Return);
    else
        control<QComboBox>(window, "cboTable")->setFocus();
    // One message, so the file was read once. Enter must not have it read a second time.
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(QStringLiteral("line 3 holds a byte that is not UTF-8")),
             qPrintable(messages.texts[0]));
    // The path stays in the box after the refusal and need not be typed again.
    QCOMPARE(file->text(), path);
    auto* encoding = control<QComboBox>(window, "cboEncoding");
    // The box must be usable although the file was refused, since choosing here is the way out of
    // the refusal.
    QVERIFY(encoding->isEnabled());
    encoding->setCurrentText(QStringLiteral("Windows-1252"));
    emit encoding->activated(encoding->currentIndex());
    QCOMPARE(control<QComboBox>(window, "cboTable")->currentText(), QStringLiteral("Purchases"));
    auto* preview = control<QTableWidget>(window, "grdPreview");
    QCOMPARE(preview->rowCount(), 2);
    QCOMPARE(preview->item(1, 0)->text(), QStringLiteral("Gâteau"));
    QCOMPARE(messages.texts.size(), 1);
    // Reading a file and showing its preview must store nothing, even when Enter was pressed.
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("0")});
}

void TestExchange::dialogExports_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Exports a table through the window and checks the names it shows, the name and folder it
// proposes for the file, and the bytes it writes.
void TestExchange::dialogExports()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const QTemporaryDir files;
    MessageLog messages;
    work.sql(
        QStringLiteral("INSERT INTO recipes (\"Recipe Name\", \"Ingredients\") VALUES ('Soupe', 'a\r\nb')"));
    const QString path = files.filePath(QStringLiteral("recipes.csv"));
    QString proposedFolder;
    // Gives the path only if the proposed name is the table's own with .csv. Otherwise it returns
    // an empty text, nothing is written to the expected path, and the checks below fail.
    frmexport::setFileChooser([&](QWidget*, const QString& proposed) {
        proposedFolder = QFileInfo(proposed).absolutePath();
        return QFileInfo(proposed).fileName() == QStringLiteral("recipes.csv") ? path : QString();
    });
    frmexport window(work.name(), QStringLiteral("recipes"));
    // The tables by the names the windows give them; the command line and the file name keep theirs.
    auto* tables = control<QComboBox>(window, "cboTable");
    QStringList names;
    for (int i = 0; i < tables->count(); ++i)
        names << tables->itemText(i);
    QCOMPARE(names, (QStringList{QStringLiteral("Purchases"), QStringLiteral("Purchase heading"),
                                 QStringLiteral("Recipes"), QStringLiteral("Balance sheet")}));
    QCOMPARE(tables->currentText(), QStringLiteral("Recipes"));
    QCOMPARE(control<QComboBox>(window, "cboDelimiter")->currentText(), QStringLiteral("comma"));
    QVERIFY(!control<QCheckBox>(window, "chkRegional")->isChecked());
    QTest::mouseClick(control<QPushButton>(window, "cmdExport"), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].startsWith(QStringLiteral("1 row of Recipes was written")),
             qPrintable(messages.texts[0]));
    // The three fields the INSERT left out are NULL and go out as nothing between the commas. The
    // ingredients are quoted for their line break, which keeps its two characters.
    QCOMPARE(readAll(path),
             QByteArray("Recipe Name,Date,Time,Ingredients,Instructions\r\nSoupe,,,\"a\r\nb\",\r\n"));
    // Proposed beside the book's file; a server book's address is no folder: the home folder then.
    QCOMPARE(proposedFolder,
             *backend == Backend::File ? QFileInfo(work.name()).absolutePath() : QDir::homePath());
}

void TestExchange::dialogRefusesTheDatabase_data()
{
    QTest::addColumn<QString>("target"); // relative to the work folder
    QTest::addColumn<QString>("said");
    // Three targets that would harm the book if written to: the database file, the log SQLite
    // keeps beside it, and a file within the folder of its snapshots.
    QTest::newRow("the database") << "INVENTORY.MDB"
                                  << "it is the database file";
    QTest::newRow("its log") << "INVENTORY.MDB-wal"
                             << "where SQLite keeps the changes";
    QTest::newRow("its backups folder") << "INVENTORY.MDB.backups/x.csv"
                                        << "the backups folder of the database file";
}

// The Export window refuses what the command line refuses: the message shown, nothing written,
// the window left open for another name.
void TestExchange::dialogRefusesTheDatabase()
{
    QFETCH(QString, target);
    QFETCH(QString, said);
    WorkFolder work;
    MessageLog messages;
    // The folder must exist, so that the refusal is for what the folder is and not because it is
    // missing.
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("INVENTORY.MDB.backups")));
    const QByteArray before = readAll(work.databasePath());
    frmexport window(work.databasePath(), QStringLiteral("product"));
    window.show();
    // Typed into the box instead of chosen, so the refusal has to come from the export and not
    // from a file dialog.
    control<QLineEdit>(window, "txtFile")->setText(QDir(work.path()).filePath(target));
    QTest::mouseClick(control<QPushButton>(window, "cmdExport"), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(said), qPrintable(messages.texts[0]));
    QVERIFY(readAll(work.databasePath()) == before);
    QVERIFY(!QFile::exists(QDir(work.path()).filePath(QStringLiteral("INVENTORY.MDB.backups/x.csv"))));
    QVERIFY(window.isVisible());
}

void TestExchange::listsExportShownRows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("rows");   // INSERT ... VALUES of the list's table
    QTest::addColumn<QString>("filter"); // typed into the filter line; empty: none
    QTest::addColumn<int>("column");     // the column whose title is clicked
    QTest::addColumn<int>("clicks");     // 1: ascending, 2: descending
    QTest::addColumn<QString>("field");  // the field of the file compared
    QTest::addColumn<QStringList>("expected");

    // Stored: Pear tart, Plum, Apple, Pecan pie, Peach; "pe" leaves the three P-e names, and the
    // totals as numbers (7 < 12.5 < 20) order them unlike their stored order or its reverse.
    QTest::newRow("product list, filtered, sorted by total")
        << "frmlist"
        << "INSERT INTO product (\"Product Name\", \"Product category\", \"Total Price of product\") VALUES "
           "('Pear tart', 'bakery', '12.5'), ('Plum', 'fruit', '3'), ('Apple', 'fruit', '0.75'), "
           "('Pecan pie', 'bakery', '7'), ('Peach', 'fruit', '20')"
        << "pe" << 7 << 1 << "Product Name" << QStringList{"Pecan pie", "Pear tart", "Peach"};
    // The filter ignores case: "soup" keeps "Soup of the day" and drops "Bread". A second click on
    // the same title turns the order round, so T comes first.
    QTest::newRow("recipe list, filtered, sorted by name descending")
        << "frmlist2"
        << "INSERT INTO recipes (\"Recipe Name\", Ingredients) VALUES ('Onion soup', 'onions'), "
           "('Bread', 'flour'), ('Tomato soup', 'tomatoes'), ('Carrot soup', 'carrots'), "
           "('Soup of the day', 'what is left')"
        << "soup" << 0 << 2 << "Recipe Name"
        << QStringList{"Tomato soup", "Soup of the day", "Onion soup", "Carrot soup"};
    // Debit has to be ordered as a number: 500, 30, 4, 2.5. Compared as texts in descending order,
    // 4 would come before 30. No filter is typed here, so all four rows are expected.
    QTest::newRow("balance grid, sorted by debit descending")
        << "frmbalance"
        << "INSERT INTO balance (Date, Descriptions, Debit) VALUES ('2026-12-01', 'rent', '500'), "
           "('2026-12-02', 'bread', '2.5'), ('2026-12-03', 'coffee', '30'), ('2026-12-04', 'tea', '4')"
        << "" << 3 << 2 << "Descriptions" << QStringList{"rent", "coffee", "tea", "bread"};
}

// Ctrl+Shift+E in a list writes what the list shows, through the export window.
void TestExchange::listsExportShownRows()
{
    QFETCH(QString, list);
    QFETCH(QString, rows);
    QFETCH(QString, filter);
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    WorkFolder work;
    MessageLog messages;
    // The rows are inserted before the window is made, so they are there when it first reads its
    // table.
    work.sql(rows);
    installShownRowsExport();
    const std::unique_ptr<QWidget> window = openList(list);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    if (!filter.isEmpty()) {
        auto* line = control<QLineEdit>(window.get(), "filterText");
        QTest::keyClicks(line, filter);
        QTest::keyClick(line, Qt::Key_Return);
    }
    // The click falls 5 pixels inside the column's title, at half its height, clear of the edge
    // where a drag would change the width. The position is the one within the viewport, so it
    // holds when the grid is scrolled too.
    QHeaderView* header = control<DataGrid>(window.get(), "grdDataGrid")->tableView()->horizontalHeader();
    for (int click = 0; click < clicks; ++click)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));

    const QString path = work.path() + QStringLiteral("/shown.csv");
    QString shownNote;
    // Prepared before the key is pressed, since the export window is to be filled in and used as
    // soon as it appears. Its note about the rows shown is copied now, because the window may be
    // gone when it is checked.
    whenShown<frmexport>([&](frmexport* exporting) {
        shownNote = control<QLabel>(exporting, "lblShown")->text();
        control<QLineEdit>(exporting, "txtFile")->setText(path);
        QTest::mouseClick(control<QPushButton>(exporting, "cmdExport"), Qt::LeftButton);
    });
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // The key only starts the export; the report comes later, and it is waited for before the file
    // is read.
    VORN_TRY_VERIFY(!messages.texts.isEmpty());
    QVERIFY2(
        messages.texts.constLast().startsWith(QString::number(expected.size()) + QStringLiteral(" rows")),
        qPrintable(messages.texts.constLast()));
    QVERIFY2(shownNote.contains(QString::number(expected.size())), qPrintable(shownNote));
    // Order counts here as well as content: the file must follow the order on the screen, not the
    // stored one.
    QCOMPARE(csvColumn(readAll(path), field), expected);
    // That is what the grid shows, row for row (its new-record row is no row of the table).
    const RecordSetModel* model = control<DataGrid>(window.get(), "grdDataGrid")->model();
    int shownColumn = 0;
    // Finds the grid's column by its title. The titles are the field names, and that is what ends
    // this search.
    while (model->headerData(shownColumn, Qt::Horizontal).toString() != field)
        ++shownColumn;
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->isNewRecordRow(row))
            shown << model->index(row, shownColumn).data().toString();
    }
    QCOMPARE(shown, expected);
    window->close();
}

// Makes the second test class of this program, which main() runs after TestExchange.
QObject* newStreamedImportTest();

int main(int argc, char** argv)
{
    // Takes functions that make the test objects, not the objects themselves. A further class is
    // added to this list.
    return runTestClasses(argc, argv, {&makeTestClass<TestExchange>, newStreamedImportTest});
}
#include "tst_exchange.moc"
