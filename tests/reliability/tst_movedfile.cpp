// The database file deleted, renamed or replaced by another program while Vorn has it open: a save
// and a balance run write nothing (into the file opened or the one now at its path) and say why,
// and closing leaves no log at the path for another file to take as its own.
#include "backup/restore.h"
#include "balance/balancegeneration.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/recordset.h"
#include "data/snapshot.h"
#include "fixture.h"
#include "testrunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

namespace {

const QString missingFile = QStringLiteral("(no file)");

// The cells of the query's first column in the file, "(no file)" when there is none; read by a
// connection of its own, opened once Vorn's is closed.
QStringList column(const QString& path, const char* query)
{
    if (!QFile::exists(path))
        return {missingFile};
    sqlite3* db = nullptr;
    QStringList cells;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, query, -1, &rows, nullptr);
        while (rows && sqlite3_step(rows) == SQLITE_ROW)
            cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return cells;
}

QStringList recipeNames(const QString& path)
{
    return column(path, R"(SELECT "Recipe Name" FROM recipes ORDER BY rowid)");
}

QStringList balances(const QString& path)
{
    return column(path, R"(SELECT "Descriptions" || '=' || "Balance" FROM balance ORDER BY rowid)");
}

// The files of the work folder: INVENTORY.MDB, "other.MDB" (a database of its own, closed) and
// "aside.MDB" (where a rename puts the file). The command runs as another program, with {file},
// {other} and {aside} standing for their paths.
struct Folder
{
    WorkFolder work;
    QString file = work.databasePath();
    QString other = QDir(work.path()).filePath(QStringLiteral("other.MDB"));
    QString aside = QDir(work.path()).filePath(QStringLiteral("aside.MDB"));

    bool run(QStringList command) const
    {
        for (QString& argument : command)
            argument.replace(QStringLiteral("{file}"), file)
                .replace(QStringLiteral("{other}"), other)
                .replace(QStringLiteral("{aside}"), aside);
        QProcess program;
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(command.takeFirst(), command);
        return program.waitForFinished() && program.exitStatus() == QProcess::NormalExit &&
               program.exitCode() == 0;
    }
    // other.MDB, with a recipe of its own.
    bool otherMade() const
    {
        return WorkFolder::makeDatabase(other) &&
               column(other, R"(INSERT INTO recipes ("Recipe Name") VALUES ('Other''s own') RETURNING 1)") ==
                   QStringList{QStringLiteral("1")};
    }
    QStringList leftovers() const
    {
        QStringList found;
        for (const char* suffix : {"-wal", "-shm"})
            if (QFile::exists(file + QLatin1String(suffix)))
                found << QFileInfo(file).fileName() + QLatin1String(suffix);
        return found;
    }
};

void addChanges()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("refused");
    QTest::newRow("deleted") << QStringList{QStringLiteral("rm"), QStringLiteral("{file}")} << true;
    QTest::newRow("renamed") << QStringList{QStringLiteral("mv"), QStringLiteral("{file}"),
                                            QStringLiteral("{aside}")}
                             << true;
    QTest::newRow("replaced by mv") << QStringList{QStringLiteral("mv"), QStringLiteral("{other}"),
                                                   QStringLiteral("{file}")}
                                    << true;
    QTest::newRow("overwritten by cp")
        << QStringList{QStringLiteral("cp"), QStringLiteral("{other}"), QStringLiteral("{file}")} << true;
    // Another program's commit and checkpoint change the file in place, as a copy over it does: no
    // reason to refuse.
    QTest::newRow("written by sqlite3")
        << QStringList{QStringLiteral("sqlite3"), QStringLiteral("{file}"),
                       QStringLiteral("UPDATE infoinventaire SET \"Store name\" = 'Elsewhere'; "
                                      "PRAGMA wal_checkpoint;")}
        << false;
}

void expectMovedMessage(const QString& text, const Folder& folder)
{
    QVERIFY2(text.contains(QStringLiteral("'INVENTORY.MDB' in the folder '%1' was moved, renamed or replaced")
                               .arg(folder.work.path())),
             qPrintable(text));
}

} // namespace

class MovedFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveWritesNothing_data() { addChanges(); }
    void saveWritesNothing();
    void balanceRunWritesNothing_data() { addChanges(); }
    void balanceRunWritesNothing();
    void restoreWritesNothing_data() { addChanges(); }
    void restoreWritesNothing();
    void secondConnectionIsRefused_data();
    void secondConnectionIsRefused();
};

void MovedFileTest::saveWritesNothing()
{
    QFETCH(const QStringList, command);
    QFETCH(const bool, refused);
    Folder folder;
    QVERIFY(folder.otherMade());
    {
        const Database database(folder.file);
        RecordSet recipes(database, QStringLiteral("recipes"));
        const int name = recipes.fieldIndex(QStringLiteral("Recipe Name"));
        recipes.addNew();
        recipes.update({{name, QStringLiteral("Saved before")}}); // still in the log, not in the file

        QVERIFY(folder.run(command));
        recipes.addNew();
        try {
            recipes.update({{name, QStringLiteral("Typed after")}});
            QVERIFY2(!refused, "the save went through");
        } catch (const DataError& error) {
            QVERIFY2(refused, qPrintable(error.text));
            QCOMPARE(error.number, static_cast<int>(ErrFileMoved));
            expectMovedMessage(error.text, folder);
        }
    }
    QCOMPARE(folder.leftovers(), QStringList());
    const QStringList opened = {QStringLiteral("Saved before")};
    const QStringList others = {QStringLiteral("Other's own")};
    const QString& caseName = QString::fromLatin1(QTest::currentDataTag());
    if (caseName == QLatin1String("deleted")) {
        QCOMPARE(recipeNames(folder.file), QStringList{missingFile});
    } else if (caseName == QLatin1String("renamed")) {
        QCOMPARE(recipeNames(folder.file), QStringList{missingFile});
        QCOMPARE(recipeNames(folder.aside), opened); // what was saved before the rename went along
    } else if (refused) {
        QCOMPARE(recipeNames(folder.file), others);
    } else {
        QCOMPARE(recipeNames(folder.file), opened + QStringList{QStringLiteral("Typed after")});
    }
}

void MovedFileTest::balanceRunWritesNothing()
{
    QFETCH(const QStringList, command);
    QFETCH(const bool, refused);
    Folder folder;
    QVERIFY(folder.otherMade());
    const char* rows = R"(INSERT INTO balance ("Descriptions", "Debit", "Credit", "Balance") )"
                       R"(VALUES ('first', '10', '3', ''), ('second', '5', '', '') RETURNING 1)";
    QCOMPARE(column(folder.file, rows).size(), 2);
    QCOMPARE(column(folder.other, rows).size(), 2);
    {
        const Database database(folder.file);
        QVERIFY(folder.run(command));
        const BalanceRun run = generateBalance(database, {});
        if (refused) {
            QVERIFY2(run.failure, "the balances were written");
            expectMovedMessage(run.failure->message(), folder);
        } else {
            QVERIFY2(!run.failure, qPrintable(run.failure ? run.failure->message() : QString()));
        }
    }
    QCOMPARE(folder.leftovers(), QStringList());
    const QString& caseName = QString::fromLatin1(QTest::currentDataTag());
    const QStringList blank = {QStringLiteral("first="), QStringLiteral("second=")};
    if (caseName == QLatin1String("deleted"))
        QCOMPARE(balances(folder.file), QStringList{missingFile});
    else if (caseName == QLatin1String("renamed"))
        QCOMPARE(balances(folder.aside), blank);
    else if (refused)
        QCOMPARE(balances(folder.file), blank);
    else
        QCOMPARE(balances(folder.file),
                 (QStringList{QStringLiteral("first=7"), QStringLiteral("second=12")}));
}

void MovedFileTest::restoreWritesNothing()
{
    QFETCH(const QStringList, command);
    QFETCH(const bool, refused);
    Folder folder;
    QVERIFY(folder.otherMade());
    QCOMPARE(
        column(folder.file, R"(INSERT INTO recipes ("Recipe Name") VALUES ('In the backup') RETURNING 1)"),
        QStringList{QStringLiteral("1")});
    const SnapshotResult backup = takeSnapshot(folder.file, SnapshotKind::Manual);
    QVERIFY2(backup.taken(), qPrintable(backup.reason));
    {
        const Database database(folder.file);
        QVERIFY(folder.run(command));
        const RestoreResult restore = restoreSnapshot(database, backup.path);
        QCOMPARE(restore.restored, !refused);
        if (refused)
            expectMovedMessage(restore.message, folder);
    }
    QCOMPARE(folder.leftovers(), QStringList());
    const QString caseName = QString::fromLatin1(QTest::currentDataTag());
    if (!refused)
        QCOMPARE(recipeNames(folder.file), QStringList{QStringLiteral("In the backup")});
    else if (caseName.startsWith(QLatin1String("replaced")) ||
             caseName.startsWith(QLatin1String("overwritten")))
        QCOMPARE(recipeNames(folder.file), QStringList{QStringLiteral("Other's own")});
}

void MovedFileTest::secondConnectionIsRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("replaced by mv") << QStringList{QStringLiteral("mv"), QStringLiteral("{other}"),
                                                   QStringLiteral("{file}")};
    QTest::newRow("overwritten by cp")
        << QStringList{QStringLiteral("cp"), QStringLiteral("{other}"), QStringLiteral("{file}")};
}

// A second window opening the path while the first still has the file that was there: its
// connection would share the first one's log, laid over the new file.
void MovedFileTest::secondConnectionIsRefused()
{
    QFETCH(const QStringList, command);
    Folder folder;
    QVERIFY(folder.otherMade());
    {
        const Database first(folder.file);
        RecordSet recipes(first, QStringLiteral("recipes"));
        recipes.addNew();
        recipes.update({{recipes.fieldIndex(QStringLiteral("Recipe Name")), QStringLiteral("Saved before")}});
        QVERIFY(folder.run(command));
        try {
            const Database second(folder.file);
            QFAIL("the second connection opened");
        } catch (const DataError& refusal) {
            QCOMPARE(refusal.number, static_cast<int>(ErrFileMoved));
        }
    }
    // Once the first is closed, the path opens on the file that is there, as it was.
    QCOMPARE(folder.leftovers(), QStringList());
    const Database reopened(folder.file);
    QCOMPARE(RecordSet(reopened, QStringLiteral("recipes")).recordCount(), 1);
}

int main(int argc, char** argv)
{
    return runTests<MovedFileTest>(argc, argv);
}

#include "tst_movedfile.moc"
