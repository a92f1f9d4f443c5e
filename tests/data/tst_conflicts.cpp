// A save checks, inside its write transaction, that the fields it changes still hold what was read
// of them: another connection's change of the same field is never overwritten without a word, on a
// book in a file and on a server alike.
#include "data/database.h"
#include "data/recordconflict.h"
#include "data/recordset.h"
#include "data/statement.h"
#include "testbook.h"

#include <QtTest>
#include <atomic>
#include <thread>

class TestConflicts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveChecksWhatWasRead_data();
    void saveChecksWhatWasRead();
    // About the server alone: a file's writer holds the whole file from the start of its save.
    void changeCommittedWhileTheSaveWaitsIsAConflict();
};

void TestConflicts::saveChecksWhatWasRead_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("theirs");  // what another connection does after this set read the row
    QTest::addColumn<QString>("outcome"); // of the first save: written, conflict or deleted
    QTest::addColumn<bool>("writeOver");  // after a conflict, the same save again
    QTest::addColumn<QString>("stored");  // Date|Ingredients|Instructions at the end
    const QString conflicting = QStringLiteral("UPDATE recipes SET \"Ingredients\" = 'water, salt'");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "nothing changed meanwhile")
            << QString() << "written" << false << "d2|water, pepper|boil";
        newBackendRow(backend, "field changed by another connection")
            << conflicting << "conflict" << false << "d|water, salt|boil";
        newBackendRow(backend, "different field changed: merged")
            << QStringLiteral("UPDATE recipes SET \"Instructions\" = 'boil long'") << "written" << false
            << "d2|water, pepper|boil long";
        newBackendRow(backend, "the same value typed there")
            << QStringLiteral("UPDATE recipes SET \"Ingredients\" = 'water, pepper'") << "written" << false
            << "d2|water, pepper|boil";
        newBackendRow(backend, "deleted meanwhile")
            << QStringLiteral("DELETE FROM recipes") << "deleted" << false << QString();
        newBackendRow(backend, "write over") << conflicting << "conflict" << true << "d2|water, pepper|boil";
    }
}

void TestConflicts::saveChecksWhatWasRead()
{
    QFETCH(QString, theirs);
    QFETCH(QString, outcome);
    QFETCH(bool, writeOver);
    QFETCH(QString, stored);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    book.sql(QStringLiteral("INSERT INTO recipes VALUES ('Soup', 'd', 't', 'water', 'boil')"));
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    const int date = records.fieldIndex(QStringLiteral("Date"));
    const int ingredients = records.fieldIndex(QStringLiteral("Ingredients"));
    QCOMPARE(records.currentValue(ingredients), QStringLiteral("water")); // what the window shows
    if (!theirs.isEmpty())
        book.sql(theirs); // a connection of its own, as another program's
    const RecordSet::Values ours{{date, QStringLiteral("d2")},
                                 {ingredients, QStringLiteral("water, pepper")}};

    QString happened = QStringLiteral("written");
    try {
        records.update(ours);
    } catch (const RecordConflict& conflict) {
        happened = QStringLiteral("conflict");
        QCOMPARE(conflict.number, int(ErrRecordConflict));
        QCOMPARE(conflict.fields.size(), 1);
        const FieldConflict& field = conflict.fields.first();
        QCOMPARE(field.field, ingredients);
        QCOMPARE(field.name, QStringLiteral("Ingredients"));
        QCOMPARE(field.read, QStringLiteral("water"));
        QCOMPARE(field.theirs, QStringLiteral("water, salt"));
        QCOMPARE(field.typed, QStringLiteral("water, pepper"));
        QCOMPARE(records.currentValue(ingredients), field.theirs); // read afresh
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrRecordDeleted));
        happened = QStringLiteral("deleted");
    }
    QCOMPARE(happened, outcome);
    if (writeOver)
        records.update(ours); // checked now against the value read with the conflict
    const QStringList rows =
        book.sql(QStringLiteral("SELECT \"Date\", \"Ingredients\", \"Instructions\" FROM recipes"));
    QCOMPARE(rows, stored.isEmpty() ? QStringList() : QStringList{stored});
}

// Another client changes the field and commits while this save waits for the row: the save then
// sees their value and reports the conflict instead of writing over it.
void TestConflicts::changeCommittedWhileTheSaveWaitsIsAConflict()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    book.sql(QStringLiteral("INSERT INTO recipes VALUES ('Soup', 'd', 't', 'water', 'boil')"));
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    const int ingredients = records.fieldIndex(QStringLiteral("Ingredients"));
    const Database other(book.name());
    Statement(other.handle(), QStringLiteral("BEGIN")).run();
    Statement(other.handle(), QStringLiteral("UPDATE recipes SET \"Ingredients\" = 'water, salt'")).run();
    std::atomic<bool> saved = false;
    std::thread committer([&] {
        try {
            const Database watcher(book.name());
            // Until this save waits for a lock (or is over), then the other client commits.
            while (!saved) {
                Statement waiting(watcher.handle(),
                                  QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                 "current_database() AND wait_event_type = 'Lock'"));
                if (waiting.step() && waiting.integer(0) > 0)
                    break;
            }
            Statement(other.handle(), QStringLiteral("COMMIT")).run();
        } catch (const DataError& error) {
            qWarning("the other client failed: %s", qPrintable(error.text));
        }
    });
    QString theirs;
    try {
        records.update({{ingredients, QStringLiteral("water, pepper")}});
    } catch (const RecordConflict& conflict) {
        theirs = conflict.fields.value(0).theirs;
    }
    saved = true;
    committer.join();
    QCOMPARE(theirs, QStringLiteral("water, salt"));
    QCOMPARE(book.sql(QStringLiteral("SELECT \"Ingredients\" FROM recipes")),
             QStringList{QStringLiteral("water, salt")});
}

QTEST_GUILESS_MAIN(TestConflicts)
#include "tst_conflicts.moc"
