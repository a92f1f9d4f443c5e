// A save checks, inside its write transaction, that the fields it changes still hold what was read
// of them: another connection's change of the same field is never overwritten without a word.
#include "data/database.h"
#include "data/recordconflict.h"
#include "data/recordset.h"
#include "fixture.h"

#include <QtTest>

class TestConflicts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveChecksWhatWasRead_data();
    void saveChecksWhatWasRead();
};

void TestConflicts::saveChecksWhatWasRead_data()
{
    QTest::addColumn<QString>("theirs");  // what another connection does after this set read the row
    QTest::addColumn<QString>("outcome"); // of the first save: written, conflict or deleted
    QTest::addColumn<bool>("writeOver");  // after a conflict, the same save again
    QTest::addColumn<QString>("stored");  // Date|Ingredients|Instructions at the end
    const QString conflicting = QStringLiteral("UPDATE recipes SET Ingredients = 'water, salt'");
    QTest::newRow("nothing changed meanwhile") << QString() << "written" << false << "d2|water, pepper|boil";
    QTest::newRow("field changed by another connection")
        << conflicting << "conflict" << false << "d|water, salt|boil";
    QTest::newRow("different field changed: merged")
        << QStringLiteral("UPDATE recipes SET Instructions = 'boil long'") << "written" << false
        << "d2|water, pepper|boil long";
    QTest::newRow("the same value typed there")
        << QStringLiteral("UPDATE recipes SET Ingredients = 'water, pepper'") << "written" << false
        << "d2|water, pepper|boil";
    QTest::newRow("deleted meanwhile")
        << QStringLiteral("DELETE FROM recipes") << "deleted" << false << QString();
    QTest::newRow("write over") << conflicting << "conflict" << true << "d2|water, pepper|boil";
}

void TestConflicts::saveChecksWhatWasRead()
{
    QFETCH(QString, theirs);
    QFETCH(QString, outcome);
    QFETCH(bool, writeOver);
    QFETCH(QString, stored);
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO recipes VALUES ('Soup', 'd', 't', 'water', 'boil')"));
    Database database;
    RecordSet records(database, QStringLiteral("recipes"));
    const int date = records.fieldIndex(QStringLiteral("Date"));
    const int ingredients = records.fieldIndex(QStringLiteral("Ingredients"));
    QCOMPARE(records.currentValue(ingredients), QStringLiteral("water")); // what the window shows
    if (!theirs.isEmpty())
        work.sql(theirs); // a connection of its own, as another program's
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
    const QStringList rows = work.sql(QStringLiteral("SELECT Date, Ingredients, Instructions FROM recipes"));
    QCOMPARE(rows, stored.isEmpty() ? QStringList() : QStringList{stored});
}

QTEST_GUILESS_MAIN(TestConflicts)
#include "tst_conflicts.moc"
