// Every bound window opened over a file that is not a sound database of this program: a clear
// data error, no crash, and the file left exactly as it was.
#include "balance/frmbalance.h"
#include "fixture.h"
#include "purchases/frmlist.h"
#include "purchases/frmproduct.h"
#include "recipes/frmlist2.h"
#include "recipes/frmrecipes.h"
#include "testrunner.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

using WindowFactory = std::function<std::unique_ptr<platform::Form>()>;

// W must derive from platform::Form, because the std::unique_ptr<W> made here is converted to the
// pointer type that WindowFactory returns. No window exists until the factory is called, so a data
// row can hold it before the bad file is there.
template <typename W> WindowFactory factory()
{
    return [] { return std::make_unique<W>(); };
}

// Makes the kind of bad file in the work folder.
void makeBadFile(const WorkFolder& work, const QString& kind)
{
    const QString path = work.databasePath();
    if (kind == QLatin1String("no file"))
        return;
    if (kind == QLatin1String("empty file"))
        return writeFile(path, QByteArray());
    // The bytes are fixed, so each run sees the same file: they start 13, 151 (7932 % 251) and not
    // with the SQLite header text. The largest product, 8191 * 7919, still fits an int.
    if (kind == QLatin1String("random bytes")) {
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        return writeFile(path, bytes);
    }
    if (kind == QLatin1String("Jet file"))
        return writeFile(path, QByteArray(4, '\0') + "Standard Jet DB" + QByteArray(4075, '\x01'));
    // With no writer at the other end, a plain blocking open for reading would hang here, so a
    // window has to look at the file type first.
    if (kind == QLatin1String("named pipe")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return;
    }
    // The remaining kinds start as a sound database with rows in three tables and are then damaged
    // through SQL. SQLite can still read the result; what is wrong is the schema.
    QVERIFY(WorkFolder::makeDatabase(path));
    work.sql(QStringLiteral(
        "INSERT INTO product (\"Product Name\", \"Total Price of product\") VALUES ('x', ' 1')"));
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('r')"));
    work.sql(QStringLiteral("INSERT INTO balance (Date, Debit) VALUES ('d', '1')"));
    if (kind == QLatin1String("tables missing")) {
        for (const char* table : {"product", "infoinventaire", "recipes", "balance"})
            work.sql(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(table)));
        // Leaves at least one table in the schema, so this case stays distinct from an empty
        // database.
        work.sql(QStringLiteral("CREATE TABLE other (x)"));
    } else if (kind == QLatin1String("fields missing")) {
        // One field goes from each of the four tables, so a window bound to any of them meets a
        // gap.
        work.sql(QStringLiteral("ALTER TABLE product DROP COLUMN \"Total Price of product\""));
        work.sql(QStringLiteral("ALTER TABLE infoinventaire DROP COLUMN \"Time\""));
        work.sql(QStringLiteral("ALTER TABLE recipes DROP COLUMN \"Instructions\""));
        work.sql(QStringLiteral("ALTER TABLE balance DROP COLUMN \"Balance\""));
    }
    // Let the checkpoint fold the write-ahead log in, so the digest covers the whole file.
    work.sql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Writes the file until the disk holding it has no room left.
void fillDisk(const QString& path)
{
    QFile filler(path);
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, '\0');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

} // namespace

class TestBadFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowReportsTheBadFile_data();
    void windowReportsTheBadFile();
    void windowNamesTheFileChosen_data();
    void windowNamesTheFileChosen();
    void readOnlyFile_data();
    void readOnlyFile();
    // The second half of readOnlyFile, which starts this program again with this slot's name as
    // argument. It has to be a slot so that Qt Test can find it by that name.
    void readOnlyInside();
    void heldByAnotherProgram();
};

// Crosses 5 windows with 7 kinds of file, giving 35 rows with names such as "frmlist over Jet
// file". The expected text is a fragment that the first message must contain.
void TestBadFiles::windowReportsTheBadFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<WindowFactory>("window");
    const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("no file"), QStringLiteral("Could not find the database file 'INVENTORY.MDB'")},
        {QStringLiteral("empty file"), QStringLiteral("is not a database of this program")},
        {QStringLiteral("random bytes"), QStringLiteral("is not a database of this program")},
        {QStringLiteral("Jet file"), QStringLiteral("is not a database of this program")},
        {QStringLiteral("named pipe"), QStringLiteral("is not a database file but a special file")},
        {QStringLiteral("tables missing"), QStringLiteral("has no table")},
        {QStringLiteral("fields missing"), QStringLiteral("no field")},
    };
    const QList<QPair<const char*, WindowFactory>> windows = {
        {"frmproduct", factory<frmproduct>()}, {"frmlist", factory<frmlist>()},
        {"frmrecipes", factory<frmrecipes>()}, {"frmlist2", factory<frmlist2>()},
        {"frmbalance", factory<frmbalance>()},
    };
    for (const auto& [name, make] : windows) {
        for (const auto& [kind, expected] : kinds)
            QTest::addRow("%s over %s", name, qPrintable(kind)) << kind << expected << make;
    }
}

void TestBadFiles::windowReportsTheBadFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QFETCH(WindowFactory, window);
    // The false leaves the folder without a database, which the "no file" kind relies on.
    WorkFolder work(false);
    makeBadFile(work, kind);
    const QByteArray before = fileDigest(work.databasePath());
    MessageLog messages;
    {
        // The window lives only in this block, so the digest below is taken after it has closed
        // and been destroyed, and covers anything written on the way out.
        std::unique_ptr<platform::Form> shown = window();
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QVERIFY2(!messages.texts.isEmpty(), "no data error was reported");
        QVERIFY2(messages.texts.first().contains(expected), qPrintable(messages.texts.join(u'\n')));
        // Beyond the right first message, no message at all may fall back on the general wording.
        for (const QString& text : std::as_const(messages.texts))
            QVERIFY2(!text.contains(QStringLiteral("database reported an error")), qPrintable(text));
        shown->unload();
        QVERIFY(!shown->isVisible());
    }
    QCOMPARE(fileDigest(work.databasePath()), before);
    // The digest reads the same for a missing file and for one that cannot be opened, so absence
    // is checked separately.
    if (kind == QLatin1String("no file"))
        QVERIFY(!QFile::exists(work.databasePath()));
}

void TestBadFiles::windowNamesTheFileChosen_data()
{
    QTest::addColumn<WindowFactory>("window");
    QTest::newRow("frmproduct") << factory<frmproduct>();
    QTest::newRow("frmlist") << factory<frmlist>();
    QTest::newRow("frmrecipes") << factory<frmrecipes>();
    QTest::newRow("frmlist2") << factory<frmlist2>();
    QTest::newRow("frmbalance") << factory<frmbalance>();
}

// vorn FILE with a file that is missing: the message names that file and its folder, not the
// working folder's INVENTORY.MDB (which is there), and nothing is created.
void TestBadFiles::windowNamesTheFileChosen()
{
    QFETCH(WindowFactory, window);
    WorkFolder work;
    // The folder name holds spaces and a literal %1. A message built by chained arg() calls that
    // insert the folder first would put the next value into the folder's own name, and the
    // comparison would fail.
    const QString folder = QDir(work.path()).filePath(QStringLiteral("Other %1 place"));
    QVERIFY(QDir().mkpath(folder));
    const ChosenDatabaseFile chosen(QDir(folder).filePath(QStringLiteral("kitchen.db")));
    MessageLog messages;
    {
        std::unique_ptr<platform::Form> shown = window();
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QVERIFY2(!messages.texts.isEmpty(), "no data error was reported");
        const QString expected =
            QStringLiteral("Could not find the database file 'kitchen.db' in the folder '%1'").arg(folder);
        QVERIFY2(messages.texts.first().contains(expected), qPrintable(messages.texts.join(u'\n')));
        shown->unload();
    }
    // Empty means that neither kitchen.db nor a journal beside it was made.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestBadFiles::readOnlyFile_data()
{
    // The shell commands that make the case, with the work folder as $1.
    QTest::addColumn<QString>("mounts");
    const QString readOnly =
        QStringLiteral("mount --bind \"$1/%1\" \"$1/%1\" && mount -o remount,bind,ro \"$1/%1\"");
    QTest::newRow("read-only file") << readOnly.arg(QStringLiteral("INVENTORY.MDB"));
    QTest::newRow("read-only folder") << readOnly.arg(QStringLiteral("."));
    // The file stays writable on a mount of its own under the read-only folder.
    QTest::newRow("read-only folder, writable file") << QStringLiteral(
        "mount --bind \"$1/INVENTORY.MDB\" \"$1/INVENTORY.MDB\" && mount --rbind \"$1\" \"$1\" && "
        "mount -o remount,bind,ro \"$1\"");
    // A small disk of its own, filled to the last block around a copy of the file.
    QTest::newRow("full disk") << QStringLiteral(
        "kept=$(mktemp) && cp \"$1/INVENTORY.MDB\" \"$kept\" && mount -t tmpfs -o size=256k vorn-full \"$1\" "
        "&& "
        "cp \"$kept\" \"$1/INVENTORY.MDB\" && rm \"$kept\" && "
        "{ dd if=/dev/zero of=\"$1/filler\" bs=4096 2>/dev/null; true; }");
    // The same small disk with room for opening; the test fills it once the window shows the file.
    QTest::newRow("disk full after opening") << QStringLiteral(
        "kept=$(mktemp) && cp \"$1/INVENTORY.MDB\" \"$kept\" && mount -t tmpfs -o size=1m vorn-full \"$1\" "
        "&& cp \"$kept\" \"$1/INVENTORY.MDB\" && rm \"$kept\"");
}

// Root may write any file whatever its permissions, so the file (or its folder) is made read-only
// by a read-only bind mount in a mount namespace of its own, where this program runs again; a full
// disk is a small tmpfs in such a namespace.
void TestBadFiles::readOnlyFile()
{
    QFETCH(QString, mounts);
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("unshare is not installed (Debian package util-linux)");
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('kept')"));
    work.sql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = fileDigest(work.databasePath());
    QProcess inside;
    inside.setProcessEnvironment([&] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_READ_ONLY_CASE"), QString::fromUtf8(QTest::currentDataTag()));
        return environment;
    }());
    inside.setWorkingDirectory(work.path());
    inside.start(QStringLiteral("unshare"),
                 {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("{ %1; } || exit 77; cd \"$1\" && exec \"$2\" readOnlyInside").arg(mounts),
                  QStringLiteral("sh"), work.path(), QCoreApplication::applicationFilePath()});
    QVERIFY(inside.waitForFinished(120000));
    if (inside.exitCode() == 77)
        QSKIP("this machine allows no such mount in a mount namespace of the test's own (unshare -m "
              "needs root or user namespaces; a container may refuse it)");
    QVERIFY2(inside.exitCode() == 0, inside.readAllStandardOutput().constData());
    QCOMPARE(fileDigest(work.databasePath()), before);
}

// Runs inside the mount namespace: every window reports the file, and a save says it failed.
void TestBadFiles::readOnlyInside()
{
    const QString mounted = qEnvironmentVariable("VORN_READ_ONLY_CASE");
    if (mounted.isEmpty())
        QSKIP("runs inside readOnlyFile only");
    const bool fullLater = mounted == QLatin1String("disk full after opening");
    const bool fileWritable = mounted == QLatin1String("read-only file") || fullLater;
    // What the first window says when the file cannot even be opened.
    const QHash<QString, QString> opening = {
        {QStringLiteral("read-only folder"), QStringLiteral("cannot be opened")},
        {QStringLiteral("read-only folder, writable file"),
         QStringLiteral("cannot be opened because its folder '%1' is not writable").arg(QDir::currentPath())},
        {QStringLiteral("full disk"),
         QStringLiteral("The disk that holds the folder '%1' is full").arg(QDir::currentPath())},
    };
    MessageLog messages;
    {
        frmrecipes window;
        window.show();
        if (!fileWritable) {
            QCOMPARE(messages.texts.size(), 1);
            QVERIFY2(messages.texts[0].contains(opening.value(mounted)), qPrintable(messages.texts[0]));
        } else {
            // The file can be read: it is shown, and a save says it was not saved.
            QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
            auto* name = window.findChild<QLineEdit*>(QStringLiteral("txtFields(0)"));
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("kept"));
            name->setText(QStringLiteral("changed"));
            if (fullLater)
                fillDisk(QDir::current().filePath(QStringLiteral("filler")));
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdUpdate")), Qt::LeftButton);
            QCOMPARE(messages.texts.size(), 1);
            QVERIFY2(messages.texts[0].contains(fullLater ? QStringLiteral("is full: nothing was saved")
                                                          : QStringLiteral("can only be read")),
                     qPrintable(messages.texts[0]));
            name->setText(QStringLiteral("kept"));
        }
        window.unload();
    }
    for (const WindowFactory& make :
         {factory<frmproduct>(), factory<frmlist>(), factory<frmlist2>(), factory<frmbalance>()}) {
        messages.clear();
        std::unique_ptr<platform::Form> shown = make();
        shown->show();
        if (!fileWritable) {
            QVERIFY(!messages.texts.isEmpty());
            QVERIFY2(messages.texts[0].contains(opening.value(mounted)), qPrintable(messages.texts[0]));
        }
        shown->unload();
    }
}

// Another program holds the file in exclusive locking mode: opening says so, and does not speak of a
// change that was not saved.
void TestBadFiles::heldByAnotherProgram()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 command is not installed (scripts/setup.sh)");
    WorkFolder work;
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {work.databasePath()});
    QVERIFY(holder.waitForStarted());
    holder.write("PRAGMA locking_mode=EXCLUSIVE;\nSELECT 'held', count(*) FROM recipes;\n");
    QByteArray output;
    // Output may come in pieces, so it is gathered until the word appears or 10 seconds pass
    // without any. sqlite3 keeps running, and keeps the lock, as long as its input stays open.
    while (!output.contains("held") && holder.waitForReadyRead(10000))
        output += holder.readAllStandardOutput();
    QVERIFY2(output.contains("held"), holder.readAllStandardError().constData());
    MessageLog messages;
    {
        frmrecipes window;
        window.show();
        window.unload();
    }
    // End of input makes sqlite3 quit and release the file, after the window has gone through its
    // whole life under the lock.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    QVERIFY(!messages.texts.isEmpty());
    QVERIFY2(messages.texts[0].contains(QStringLiteral("is held by another program")),
             qPrintable(messages.texts[0]));
    for (const QString& text : std::as_const(messages.texts))
        QVERIFY2(!text.contains(QStringLiteral("not saved")), qPrintable(text));
}

// readOnlyFile depends on this: the slot name must reach the test runner through argv, and the
// result must come back as the exit code.
int main(int argc, char** argv)
{
    return runTests<TestBadFiles>(argc, argv);
}

#include "tst_badfiles.moc"
