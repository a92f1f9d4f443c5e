// The data control and the handlers every bound window shares, through a small record window.
#include "binding/handlerscope.h"
#include "data/schemaversion.h"
#include "data/tabledescription.h"
#include "fixture.h"
#include "platform/mousepointer.h"
#include "testbook.h"
#include "testrunner.h"
#include "testwindows.h"

#include <QLabel>
#include <QProcess>
#include <QToolButton>
#include <QtTest>
#include <sqlite3.h>

namespace {

// The rows go in one by one in the order of the list, so the callers' expected positions follow
// that order. Every row gets the Date 'd', a value that tests reading that column can tell from
// one typed later.
void addRecipes(const WindowBook& work, const QStringList& names)
{
    for (const QString& name : names)
        work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\", \"Date\") VALUES (?, 'd')"), {name});
}

// The names come sorted by the key the book gives for its back end. SQL promises no order without
// an ORDER BY, and the callers compare whole lists with the order of insertion.
QStringList recipeNames(const WindowBook& work)
{
    return work.sql(QStringLiteral("SELECT \"Recipe Name\" FROM recipes ORDER BY %1").arg(work.rowKey()));
}

// The button is looked up by its object name, so the text passed must match that name exactly. A
// QVERIFY that fails here marks the test as failed but returns from this helper only; the caller
// goes on with its next line.
void clickArrow(RecordTestWindow& window, const char* name)
{
    auto* arrow = window.findChild<QToolButton*>(QString::fromLatin1(name));
    QVERIFY(arrow);
    QTest::mouseClick(arrow, Qt::LeftButton);
}

} // namespace

// QtTest runs the private slots as tests. A slot with the same name plus _data runs first and
// fills the table of rows, and the test body then runs once for each row; a test without one runs
// once. Because the class has Q_OBJECT and lives in a .cpp file, the moc output has to be included
// at the end of it.
class TestBoundWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingShowsTheFirstRecordAndItsPosition_data() { addBackendTable(); }
    void openingShowsTheFirstRecordAndItsPosition();
    void emptyTableShowsPositionZero_data() { addBackendTable(); }
    void emptyTableShowsPositionZero();
    void missingFileIsReportedOnLoad();
    void arrowsValidateMoveAndReposition_data() { addBackendTable(); }
    void arrowsValidateMoveAndReposition();
    void movingStoresWhatWasTyped_data() { addBackendTable(); }
    void movingStoresWhatWasTyped();
    void addNewBufferIsDroppedUnlessChanged_data() { addBackendTable(); }
    void addNewBufferIsDroppedUnlessChanged();
    void updateOnEmptySetStoresWhatWasTyped_data() { addBackendTable(); }
    void updateOnEmptySetStoresWhatWasTyped();
    void updateKeepsTheSavedRecordCurrent_data() { addBackendTable(); }
    void updateKeepsTheSavedRecordCurrent();
    void deleteAsksAndRemoves_data() { addBackendTable(); }
    void deleteAsksAndRemoves();
    void refreshKeepsPendingEdits_data() { addBackendTable(); }
    void refreshKeepsPendingEdits();
    void lockedFileIsReportedAndTheSaveCanBeRetried();
    void closingStoresAndResetsThePointer_data() { addBackendTable(); }
    void closingStoresAndResetsThePointer();
    void longStoredValueIsNotCutByTheBoxLimit_data() { addBackendTable(); }
    void longStoredValueIsNotCutByTheBoxLimit();
    void typedIntoAnEmptyTableIsKeptOnClosing_data() { addBackendTable(); }
    void typedIntoAnEmptyTableIsKeptOnClosing();
    void aTextHoldingANulIsStoredWholeOrRefused_data() { addBackendTable(); }
    void aTextHoldingANulIsStoredWholeOrRefused();
    void aWindowOpenedByAHandlerReportsItsOwnFailures();
    void aFileNotUpgradedIsToldOnceByTheFirstWindow();
    void aFailedStepIsRoutedAsTheHandlerSays_data();
    void aFailedStepIsRoutedAsTheHandlerSays();
};

void TestBoundWindow::openingShowsTheFirstRecordAndItsPosition()
{
    // The back end of the current row. Without one the test returns here, before a book or a
    // window is made.
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    // The book is declared before the window, so it is destroyed after it. The other tests keep
    // the same order.
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("Soup"), QStringLiteral("Stew")});
    // The log has to exist before the window does, because loading happens while the window is
    // constructed and a message from it would otherwise not be caught.
    MessageLog messages;
    RecordTestWindow window;
    QCOMPARE(window.txtFields[0]->text(), QStringLiteral("Soup"));
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 1"));
    QVERIFY(messages.texts.isEmpty());
}

void TestBoundWindow::emptyTableShowsPositionZero()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    RecordTestWindow window;
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 0"));
    QCOMPARE(window.data()->recordset().recordCount(), 0);
    // The two positions count differently: the recordset gives -1 where the caption gives 0, so
    // having no current record reads as one less here than in the caption.
    QCOMPARE(window.data()->recordset().absolutePosition(), -1);
    QVERIFY(window.txtFields[0]->text().isEmpty());
}

// A file's only: a server book that cannot be reached is told at start (tests/app's server cases).
void TestBoundWindow::missingFileIsReportedOnLoad()
{
    // With false the folder holds no database file, which is what makes the load below fail.
    WorkFolder work(false);
    MessageLog messages;
    RecordTestWindow window;
    QCOMPARE(messages.texts.size(), 1);
    // Only the start of the message is compared, because the path of the folder that follows
    // differs from run to run.
    QVERIFY2(messages.texts[0].startsWith(
                 QStringLiteral("Data error event hit err:Could not find the database file "
                                "'INVENTORY.MDB' in the folder '")),
             qPrintable(messages.texts[0]));
    QVERIFY(window.txtFields[0]->text().isEmpty());
    // SQLite creates a missing file on a plain open. A failed load must not leave an empty
    // database behind, or the next start would find a file and no longer report it as missing.
    QVERIFY(!QFile::exists(work.databasePath()));
    // The buttons keep failing quietly: Update reports nothing it could not save into.
    messages.clear();
    QTest::mouseClick(window.cmdRefresh, Qt::LeftButton);
    QVERIFY(messages.texts.isEmpty());
}

// A file of the older layout that cannot be upgraded (another program wrote a word into Debit,
// going round its checks) is told by the first window that opens it, once, and used as it is. A
// file's only: its layout version and its checks set aside are SQLite's.
void TestBoundWindow::aFileNotUpgradedIsToldOnceByTheFirstWindow()
{
    const WindowBook work(Backend::File);
    // The balance table is replaced by one whose checks have the Patterns form, and the version is
    // set back to 1 afterwards, so that the next opening by a window takes the file for one of the
    // older layout.
    work.sql(QStringLiteral("DROP TABLE balance"));
    work.sql(tables::createTable(tables::balance, {.checks = tables::CheckForm::Patterns}));
    work.sql(QStringLiteral("PRAGMA user_version = 1"));
    // A second connection is used because ignore_check_constraints belongs to the connection that
    // sets it: the word gets past the checks here, while the book's own connection keeps them.
    sqlite3* other = nullptr;
    sqlite3_open(work.book.name().toUtf8().constData(), &other);
    QCOMPARE(sqlite3_exec(other,
                          "PRAGMA ignore_check_constraints = ON; "
                          "INSERT INTO balance (\"Date\", \"Debit\") VALUES ('1 May', 'abc')",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(other);
    // The recipe gives both windows something to show, which proves that the file stays usable
    // although its upgrade failed.
    addRecipes(work, {"soup"});

    // One log spans both windows, so its count shows whether the second window repeats the
    // message.
    MessageLog messages;
    {
        RecordTestWindow first;
        QCOMPARE(first.txtFields[0]->text(), QStringLiteral("soup"));
    }
    QCOMPARE(messages.texts.size(), 1);
    // The row is number 1 because it is the only one put into the freshly created table. The
    // target version is asked for rather than written out, so the expected text still holds when a
    // newer layout is added.
    QVERIFY2(
        messages.texts[0].contains(
            QStringLiteral("could not be brought up to date (from layout version 1 to %1): row 1 (dated 1 "
                           "May) of the balance sheet holds \"abc\" in its Debit, which is not a number.")
                .arg(schemaversion::newest())),
        qPrintable(messages.texts[0]));
    RecordTestWindow second;
    QCOMPARE(second.txtFields[0]->text(), QStringLiteral("soup"));
    QCOMPARE(messages.texts.size(), 1);
    // The version is still 1, so the failed upgrade left the file's mark alone. The silence of the
    // second window therefore does not come from the file having been marked as upgraded.
    QCOMPARE(work.sql(QStringLiteral("PRAGMA user_version")), QStringList{QStringLiteral("1")});
}

// With three records the clicks lead from 1 to 3, to 2, to 1 and to 2 again. The keys then repeat
// the same four moves from position 2 and end there too.
void TestBoundWindow::arrowsValidateMoveAndReposition()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    RecordTestWindow window;
    clickArrow(window, "Last record");
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 3"));
    clickArrow(window, "Previous record");
    QCOMPARE(window.txtFields[0]->text(), QStringLiteral("b"));
    clickArrow(window, "First record");
    clickArrow(window, "Next record");
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 2"));
    // One entry is logged for each move, in the order of the clicks: 4 for last, 2 for previous, 1
    // for first and 3 for next. A move that validated twice or not at all would change the list.
    QCOMPARE(window.validateActions, QList<int>({4, 2, 1, 3}));

    // The keyboard reaches the same moves from any box of the window.
    window.show();
    // Key events reach a box and its shortcuts dependably only in an active window, so the test
    // waits for that before it sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.txtFields[0]->setFocus();
    QTest::keyClick(window.txtFields[0], Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 3"));
    QTest::keyClick(window.txtFields[0], Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 2"));
    QTest::keyClick(window.txtFields[0], Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window.txtFields[0], Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 2"));
    // The first four entries belong to the clicks and are skipped. The keys must add the same four
    // numbers, which shows that they go through the same validation as the buttons.
    QCOMPARE(window.validateActions.mid(4), QList<int>({4, 2, 1, 3}));
}

void TestBoundWindow::movingStoresWhatWasTyped()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("a"), QStringLiteral("b")});
    RecordTestWindow window;
    // keyClicks inserts at the cursor and does not replace what is there, so the box is emptied
    // first; otherwise the stored name would still contain the old "a".
    window.txtFields[0]->clear();
    QTest::keyClicks(window.txtFields[0], QStringLiteral("Pie"));
    clickArrow(window, "Next record");
    QCOMPARE(recipeNames(work), QStringList({QStringLiteral("Pie"), QStringLiteral("b")}));
    // Going back reads the record into the box again, so the text seen next is the stored one and
    // not a leftover of the typing.
    clickArrow(window, "First record");
    QCOMPARE(window.txtFields[0]->text(), QStringLiteral("Pie"));
}

void TestBoundWindow::addNewBufferIsDroppedUnlessChanged()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("a")});
    RecordTestWindow window;
    // The data control is called directly here, not through a button. While this scope lives the
    // calls count as made by a handler, so a failure would be thrown into the test instead of
    // being shown as a message.
    HandlerScope running;
    window.data()->addNew();
    // The new buffer is not a record of the set yet, so the caption falls to 0 although the table
    // holds one row.
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 0"));
    QVERIFY(window.txtFields[0]->text().isEmpty());
    // Leaving the buffer untouched drops it: the table still holds only "a".
    window.data()->moveFirst();
    QCOMPARE(recipeNames(work), QStringList{QStringLiteral("a")});

    window.data()->addNew();
    // A change in one box is enough to make the buffer worth storing, even with the name left
    // empty.
    QTest::keyClicks(window.txtFields[1], QStringLiteral("today"));
    window.data()->moveFirst();
    // The name that was never typed may be null or empty; coalesce makes both read as empty. The
    // columns of a row come back joined by a bar, so "|today" is an empty name with the date
    // today.
    QCOMPARE(work.sql(QStringLiteral("SELECT coalesce(\"Recipe Name\", ''), \"Date\" FROM recipes")),
             QStringList({QStringLiteral("a|d"), QStringLiteral("|today")}));
}

void TestBoundWindow::updateOnEmptySetStoresWhatWasTyped()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    MessageLog messages;
    RecordTestWindow window;
    // There is no current record to edit, so Update has to turn the text into a new record rather
    // than fail for want of one.
    QTest::keyClicks(window.txtFields[0], QStringLiteral("typed"));
    QTest::mouseClick(window.cmdUpdate, Qt::LeftButton);
    QVERIFY(messages.texts.isEmpty());
    // What was typed over the empty table is its first record, shown as the current one.
    QCOMPARE(recipeNames(work), QStringList{QStringLiteral("typed")});
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 1"));
}

void TestBoundWindow::updateKeepsTheSavedRecordCurrent()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("a"), QStringLiteral("b")});
    RecordTestWindow window;
    clickArrow(window, "Next record");
    // setText changes the box without any key event, and the save must pick up such a change as
    // well as a typed one.
    window.txtFields[0]->setText(QStringLiteral("B"));
    QTest::mouseClick(window.cmdUpdate, Qt::LeftButton);
    // The position must survive the save. A return to the first record would show 1 here, and the
    // user's next edit would land in the wrong record.
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 2"));
    QCOMPARE(recipeNames(work), QStringList({QStringLiteral("a"), QStringLiteral("B")}));
}

void TestBoundWindow::deleteAsksAndRemoves()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    MessageLog messages;
    RecordTestWindow window;
    clickArrow(window, "Next record");
    QTest::mouseClick(window.cmdDelete, Qt::LeftButton); // answered No
    QCOMPARE(messages.texts, QStringList{QStringLiteral("Delete this record?")});
    QCOMPARE(recipeNames(work).size(), 3);

    // An answer is queued before each click that is meant to delete; with none queued the question
    // above was answered No.
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(window.cmdDelete, Qt::LeftButton);
    QCOMPARE(recipeNames(work), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    // After "b" at position 2 is gone, the record that followed it moves up into that position, so
    // "c" is shown and the caption stays at 2.
    QCOMPARE(window.txtFields[0]->text(), QStringLiteral("c"));
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 2"));
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(window.cmdDelete, Qt::LeftButton);
    // "c" was the last record, so nothing follows it; the window falls back to the one before, "a"
    // at position 1.
    QCOMPARE(window.txtFields[0]->text(), QStringLiteral("a"));
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 1"));
}

void TestBoundWindow::refreshKeepsPendingEdits()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("a")});
    RecordTestWindow window;
    // This row is added after the window has loaded, so the window can learn of it only by reading
    // the table again.
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('from elsewhere')"));
    window.txtFields[0]->setText(QStringLiteral("A"));
    // The pending "A" has to be stored before the records are read again, or the reread would put
    // the old "a" back into the box. Both the edit and the new row are there afterwards, and the
    // position is still 1.
    QTest::mouseClick(window.cmdRefresh, Qt::LeftButton);
    QCOMPARE(recipeNames(work), QStringList({QStringLiteral("A"), QStringLiteral("from elsewhere")}));
    QCOMPARE(window.data()->recordset().recordCount(), 2);
    QCOMPARE(window.data()->caption(), QStringLiteral("Recipes: 1"));
}

// A file's only: the write lock of another program is SQLite's (a row held on a server waits
// lock_timeout; the data layer's tests cover it).
void TestBoundWindow::lockedFileIsReportedAndTheSaveCanBeRetried()
{
    const WindowBook work(Backend::File);
    addRecipes(work, {QStringLiteral("a")});
    MessageLog messages;
    RecordTestWindow window;
    // Another program takes the write lock; the implicit save of a move cannot get the file.
    QProcess holder;
    // This needs the sqlite3 command-line program on the search path; if it cannot be started, the
    // next check fails.
    holder.start(QStringLiteral("sqlite3"), {work.book.name()});
    QVERIFY(holder.waitForStarted());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for the
    // first statement that needs one. The lock stays held until the ROLLBACK further down.
    holder.write("PRAGMA busy_timeout=0; BEGIN IMMEDIATE; SELECT 'locked';\n");
    QVERIFY(holder.waitForReadyRead(5000));
    window.txtFields[0]->setText(QStringLiteral("typed"));
    // The table has a single record, so the move has nowhere else to go; what matters is the save
    // it makes first, which runs into the lock.
    clickArrow(window, "Last record");
    QCOMPARE(messages.texts.size(), 1); // the handler's message only, not a second report
    QVERIFY2(
        messages.texts[0].startsWith(QStringLiteral("Data error event hit err:The database file is in use")),
        qPrintable(messages.texts[0]));
    QCOMPARE(window.txtFields[0]->text(), QStringLiteral("typed")); // nothing typed is lost
    // Update says the save failed, instead of failing quietly.
    QTest::mouseClick(window.cmdUpdate, Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 2);
    QCOMPARE(messages.texts[1], messages.texts[0]);
    holder.write("ROLLBACK;\n.quit\n");
    // Waiting for the program to end makes sure the lock is gone before the next try.
    QVERIFY(holder.waitForFinished(5000));
    // Nothing is typed again: the second Update stores the text that stayed in the box through
    // both failures.
    QTest::mouseClick(window.cmdUpdate, Qt::LeftButton);
    QCOMPARE(recipeNames(work), QStringList{QStringLiteral("typed")});
}

void TestBoundWindow::closingStoresAndResetsThePointer()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("a")});
    RecordTestWindow window;
    // The window is shown first, since the check that closing hides it would otherwise hold from
    // the start.
    window.show();
    // The pointer is set to something other than the default, so that the reset made by closing
    // can be seen.
    platform::setMousePointer(platform::Hourglass);
    window.txtFields[1]->setText(QStringLiteral("tomorrow"));
    QTest::mouseClick(window.cmdClose, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(platform::mousePointer(), int(platform::DefaultPointer));
    // Closing goes through validation like a move does, with its own action as the last entry, and
    // the changed date is stored on the way.
    QCOMPARE(window.validateActions.last(), int(ActionClose));
    QCOMPARE(work.sql(QStringLiteral("SELECT \"Date\" FROM recipes")),
             QStringList{QStringLiteral("tomorrow")});
}

void TestBoundWindow::longStoredValueIsNotCutByTheBoxLimit()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    const QString longName(150, QLatin1Char('n'));
    addRecipes(work, {longName, QStringLiteral("short")});
    // The boxes take at most 100 characters, while the stored name has 150. A QLineEdit cuts text
    // set beyond its limit, so the load has to make room for the longer value.
    RecordTestWindow window(100);
    QCOMPARE(window.txtFields[0]->text(), longName);
    // Another field is changed so that the record really is saved on the move. A name cut to 100
    // characters when it was loaded would then be written back and lose its end.
    window.txtFields[1]->setText(QStringLiteral("changed"));
    clickArrow(window, "Next record");
    QCOMPARE(recipeNames(work).first(), longName);
    window.txtFields[0]->clear();
    // On the record with the short name the limit holds for typing again: of 120 characters only
    // the first 100 are taken.
    QTest::keyClicks(window.txtFields[0], QString(120, QLatin1Char('x')));
    QCOMPARE(window.txtFields[0]->text().size(), 100);
}

void TestBoundWindow::typedIntoAnEmptyTableIsKeptOnClosing()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    MessageLog messages;
    {
        RecordTestWindow window;
        window.show();
        QTest::keyClicks(window.txtFields[0], QStringLiteral("First soup"));
        QTest::mouseClick(window.cmdClose, Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }
    // The window has been destroyed by now, so the text can only come from the table.
    QCOMPARE(recipeNames(work), QStringList{QStringLiteral("First soup")});
    QVERIFY(messages.texts.isEmpty());
    {
        RecordTestWindow untouched; // nothing typed: nothing stored
        untouched.show();
        QTest::mouseClick(untouched.cmdClose, Qt::LeftButton);
    }
    // An empty record stored by the untouched window would make this 2.
    QCOMPARE(recipeNames(work).size(), 1);
}

// A NUL pasted into a text: a file stores the text whole; a server book cannot hold the character,
// so the save is refused and says why, instead of storing the text cut at the NUL, and what was
// typed stays in the box.
void TestBoundWindow::aTextHoldingANulIsStoredWholeOrRefused()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addRecipes(work, {QStringLiteral("a")});
    MessageLog messages;
    RecordTestWindow window;
    // The text has 15 characters: 4, the NUL and 10 more. Cut at the NUL it would be just "Soup",
    // which the comparisons below would tell apart because QString compares the whole length.
    const QString typed = QStringLiteral("Soup") + QChar(0) + QStringLiteral(" and bread");
    window.txtFields[0]->setText(typed);
    QTest::mouseClick(window.cmdUpdate, Qt::LeftButton);
    if (*backend == Backend::File) {
        QVERIFY(messages.texts.isEmpty());
        QCOMPARE(recipeNames(work), QStringList{typed});
        return;
    }
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(QStringLiteral("the character NUL")), qPrintable(messages.texts[0]));
    // The refused save must leave the old row as it was, neither cut nor emptied.
    QCOMPARE(recipeNames(work), QStringList{QStringLiteral("a")});
    QCOMPARE(window.txtFields[0]->text(), typed);
}

// Inside a handler a failure reaches the handler; a window the handler opens (its load, its modal
// run) reports its own, however the handler's blocks are laid out. The failure is a missing file's,
// the same on either back end past the opening.
void TestBoundWindow::aWindowOpenedByAHandlerReportsItsOwnFailures()
{
    WorkFolder work(false);
    MessageLog messages;
    // The scope stays alive to the end of the test, so everything below counts as running inside a
    // handler, except where a window's own load or modal run sets that aside.
    HandlerScope running;
    RecordTestWindow opened; // its load fails: the missing file
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts[0].startsWith(QStringLiteral("Data error event hit err:Could not find")));
    // Back in the handler's own code the same failure is thrown instead of shown. It adds nothing
    // to the log, as the count of 2 further down confirms.
    QVERIFY_THROWS_EXCEPTION(DataError, opened.data()->moveNext());
    // The timer fires only once an event loop runs, which here is the one inside showModal, so the
    // failing move happens during the modal run. The unload after it ends that run; without it
    // showModal would not return.
    QTimer::singleShot(0, &opened, [&] {
        opened.data()->moveNext(); // what the user does in the modal window
        opened.unload();
    });
    opened.showModal();
    // One message comes from the load and one from the move in the modal run.
    QCOMPARE(messages.texts.size(), 2);
    QCOMPARE(messages.texts[1], messages.texts[0]);
    QVERIFY_THROWS_EXCEPTION(DataError, opened.data()->moveNext()); // the handler runs again
}

void TestBoundWindow::aFailedStepIsRoutedAsTheHandlerSays_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("failure"); // the error the step throws; 0: none
    QTest::addColumn<QStringList>("shown");
    // The expected text is taken from the same error the step will throw, so the rows do not
    // depend on its exact wording.
    const int locked = ErrNotUpdatable;
    const QString lockedText = dataError(ErrNotUpdatable).text;
    QTest::newRow("a step that succeeds") << "not done" << 0 << QStringList();
    QTest::newRow("a failure routed by the handler alone") << "none" << locked << QStringList();
    QTest::newRow("what was not done, and why")
        << "not done" << locked << QStringList{QStringLiteral("The tick could not be kept: ") + lockedText};
    QTest::newRow("a failed save") << "save" << locked
                                   << QStringList{QStringLiteral("Data error event hit err:") + lockedText};
    // Having no current record is not worth a message when saving, but the step still counts as
    // failed: the log stays empty and the result is false.
    QTest::newRow("nothing to save") << "save" << int(ErrNoCurrentRecord) << QStringList();
}

// A step run by attempt: true when it succeeded; a failure shown as its route says, no further.
void TestBoundWindow::aFailedStepIsRoutedAsTheHandlerSays()
{
    QFETCH(QString, route);
    QFETCH(int, failure);
    QFETCH(QStringList, shown);
    MessageLog messages;
    // The step stands in for a handler's work: it returns normally for 0 and throws the data error
    // of that number otherwise.
    const auto step = [failure] {
        if (failure != 0)
            throw dataError(static_cast<DataErrorNumber>(failure));
    };
    bool succeeded = false;
    if (route == QLatin1String("none"))
        succeeded = attempt(step);
    else if (route == QLatin1String("save"))
        succeeded = attemptSave(step);
    else
        succeeded = attempt(step, showNotDone(QStringLiteral("The tick could not be kept")));
    // Reaching this line also shows that the exception did not get past the call. The result
    // depends on the failure alone, whether or not a message was shown.
    QCOMPARE(succeeded, failure == 0);
    QCOMPARE(messages.texts, shown);
}

int main(int argc, char** argv)
{
    // The result becomes the exit code of the program, which is how the caller of the test learns
    // of a failure.
    return runTests<TestBoundWindow>(argc, argv);
}

#include "tst_boundwindow.moc"
