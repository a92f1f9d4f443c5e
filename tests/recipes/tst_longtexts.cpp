// Recipes whose texts are far longer than their boxes: the windows open at once, show them in part
// and never cut or rewrite them.
#include "recipes/frmwholetext.h"
#include "recipes/limitedtextedit.h"
#include "recipetests.h"

namespace {

// A field's stored value in the first recipe, copied aside by SQL so that it can be compared byte
// for byte.
template <typename Book> void keepAside(const Book& work, const QString& field)
{
    // The table holds one row and is created here, so a book can keep one field only, and this
    // must run before the window gets a chance to save.
    work.sql(QStringLiteral("CREATE TABLE kept AS SELECT \"%1\" AS v FROM recipes ORDER BY %2 LIMIT 1")
                 .arg(field, rowKeyOf(work)));
}

// Needs keepAside to have run on the same book with the same field. The comparison happens inside
// the database, so no conversion to QString can hide a difference.
template <typename Book> bool keptUnchanged(const Book& work, const QString& field)
{
    // IS NOT DISTINCT FROM also counts two NULLs as equal, where = would give NULL and a count of
    // 0. The single kept row makes the answer "1" or "0".
    return work.sql(QStringLiteral("SELECT count(*) FROM kept WHERE v IS NOT DISTINCT FROM "
                                   "(SELECT \"%1\" FROM recipes ORDER BY %2 LIMIT 1)")
                        .arg(field, rowKeyOf(work))) == QStringList{QStringLiteral("1")};
}

// The box must be a QLineEdit or a QPlainTextEdit, because the second cast is used without a
// check.
bool isReadOnly(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->isReadOnly();
    return qobject_cast<QPlainTextEdit*>(box)->isReadOnly();
}

} // namespace

class TestLongTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longTextsOpenInPartAndStayWhole_data();
    void longTextsOpenInPartAndStayWhole();
    void openWholeReadsEveryCharacterAndSavesThemAsStored_data() { addBackendTable(); }
    void openWholeReadsEveryCharacterAndSavesThemAsStored();
    void listShowsTheBeginningOfALongCell_data() { addBackendTable(); }
    void listShowsTheBeginningOfALongCell();
};

// Each row gives the field's index, an SQL expression for its value and whether it must open in
// part. The database builds the text from the expression, so the statement itself stays short.
void TestLongTexts::longTextsOpenInPartAndStayWhole_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value"); // SQL of the stored value
    QTest::addColumn<bool>("inPart");
    for (Backend backend : bothBackends) {
        const bool file = backend == Backend::File;
        // A letter so many times, in the book's own SQL.
        auto repeated = [file](char letter, int times) {
            // The file backend repeats a character through the precision of %c: 'x' and 10000 give
            // printf('%.*c', 10000, 'x'), against repeat('x', 10000) on the other. The "%." is no
            // place marker for arg(), so it survives.
            return (file ? QStringLiteral("printf('%.*c', %2, '%1')") : QStringLiteral("repeat('%1', %2)"))
                .arg(QLatin1Char(letter))
                .arg(times);
        };
        // The ending has a two-byte letter and a character outside the basic plane, so bytes,
        // characters and UTF-16 units all differ in number. For 1,000,000 the QString has 6 +
        // 1,000,000 + 8 = 1,000,014 units.
        auto line = [&](int length) {
            return QStringLiteral("'Start ' || %1 || ' caf\u00e9 \U0001F372'").arg(repeated('x', length));
        };
        newBackendRow(backend, "instructions, a line of 1 MB") << 4 << line(1'000'000) << true;
        newBackendRow(backend, "instructions, a line of 5 MB") << 4 << line(5'000'000) << true;
        if (file) // the size alone is the case: on a file, to keep the run short
            newBackendRow(backend, "instructions, a line of 50 MB") << 4 << line(50'000'000) << true;
        const QString shortLine = QStringLiteral("'Stir, then wait a minute. '");
        // No single line is long here; the total is. On a file, each of 45,000 letters 'y' is
        // replaced by the 26-character line and its CR LF.
        newBackendRow(backend, "instructions, 2 MB in short lines")
            << 4
            << (file ? QStringLiteral("replace(%1, 'y', %2 || char(13, 10))")
                           .arg(repeated('y', 45000), shortLine)
                     : QStringLiteral("repeat(%1 || chr(13) || chr(10), 45000)").arg(shortLine))
            << true;
        // At 10,000 characters the text must still open whole and editable, the opposite outcome
        // to the rows above.
        newBackendRow(backend, "instructions, the longest line shown whole")
            << 4 << repeated('x', 10000) << false;
        newBackendRow(backend, "ingredients, a line of 5 MB") << 3 << line(5'000'000) << true;
        newBackendRow(backend, "name, 1 MB") << 0 << line(1'000'000) << true;
        newBackendRow(backend, "name, the longest shown whole") << 0 << repeated('n', 10000) << false;
    }
}

// The window shows the record; the long field is shown in part, read-only, with its note; saving
// another field leaves it byte for byte as it was.
void TestLongTexts::longTextsOpenInPartAndStayWhole()
{
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(bool, inPart);
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    // These are SQL expressions, quotes included, in field order. The table uses index 0, 3 or 4,
    // so the date (1) can be checked and the time (2) edited in every case.
    QStringList values = {QStringLiteral("'Long'"), QStringLiteral("'22/12/2026'"), QStringLiteral("''"),
                          QStringLiteral("'flour'"), QStringLiteral("'Bake.'")};
    values[index] = value;
    work.sql(QStringLiteral("INSERT INTO recipes VALUES (%1)").arg(values.join(u',')));
    // A second, short recipe gives the window somewhere to move to later.
    addRecipe(work, {QStringLiteral("Stew"), QString(), QString(), QString(), QString()});
    const QString field = recipeFields[index];
    keepAside(work, field);
    const QString stored =
        work.sql(QStringLiteral("SELECT \"%1\" FROM recipes ORDER BY %2 LIMIT 1").arg(field, rowKeyOf(work)))
            .first();
    MessageLog messages;
    frmrecipes window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
    QCOMPARE(boxText(window, 1), QStringLiteral("22/12/2026"));
    const QString shown = boxText(window, index);
    QCOMPARE(isReadOnly(box(window, index)), inPart);
    if (inPart) {
        QVERIFY(stored.startsWith(shown));
        // Sizes are in UTF-16 units. The two units of slack leave room for a cut that would
        // otherwise split a surrogate pair or a CR LF.
        QVERIFY(shown.size() >= longtext::partLength - 2 && shown.size() <= longtext::partLength);
        // The tip must give the full length in the locale's grouping, such as 1,000,014 in
        // English.
        QVERIFY2(box(window, index)->toolTip().contains(QLocale().toString(stored.size())),
                 qPrintable(box(window, index)->toolTip()));
    } else {
        QCOMPARE(shown, stored);
    }
    if (auto* lines = qobject_cast<LimitedPlainTextEdit*>(box(window, index)))
        QCOMPARE(lines->partNoteShown(), inPart);

    // Saving the time while the long field shows only its beginning is the critical step: if the
    // shown part were written back, the kept copy would no longer match.
    typeInto(box(window, 2), QStringLiteral("11:45"));
    click(window, QStringLiteral("cmdUpdate"));
    QCOMPARE(work.sql(QStringLiteral("SELECT \"Time\" FROM recipes ORDER BY %1 LIMIT 1").arg(rowKeyOf(work))),
             QStringList{QStringLiteral("11:45")});
    QVERIFY(keptUnchanged(work, field));
    // Moving on and back shows the other recipe whole and this one in part again.
    box(window, 1)->setFocus();
    QTest::keyClick(box(window, 1), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 2"));
    // Being read-only must follow the record, not stick to the box: the short recipe has to be
    // editable.
    QVERIFY(!isReadOnly(box(window, index)));
    QTest::keyClick(box(window, 1), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(isReadOnly(box(window, index)), inPart);
    click(window, QStringLiteral("cmdClose"));
    QVERIFY(keptUnchanged(work, field));
    QVERIFY(messages.texts.isEmpty());
}

// Pages end neither inside a character nor inside a line break; together they are the text.
void TestLongTexts::openWholeReadsEveryCharacterAndSavesThemAsStored()
{
    const QString a = QStringLiteral("a");
    // Both page limits fall inside a pair. Page one would end in the middle of the emoji, so it
    // stops at pageLength - 1. Page two is then 2 + (pageLength - 3) units, and the CR would take
    // its last place with the LF left over, so both go to page three.
    const QString text = a.repeated(frmwholetext::pageLength - 1) + QStringLiteral("\U0001F372") +
                         a.repeated(frmwholetext::pageLength - 3) + QStringLiteral("\r\n") +
                         QStringLiteral("fin\r\n");
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    const QTemporaryDir saved;
    addRecipe(work, {QStringLiteral("Long"), QString(), QString(), QString(), text});
    frmrecipes window;
    window.show();
    QStringList pages;
    bool written = false;
    QByteArray file;
    // Set up before the click that opens the window. The handler only collects results, because a
    // failing QVERIFY inside a lambda would leave the lambda and not the test.
    whenShown<frmwholetext>([&](frmwholetext* whole) {
        for (qsizetype page = 0; page < whole->pageCount(); ++page) {
            // The page is read before the click, so the extra click on the last page adds nothing
            // to the list.
            pages << whole->pageText();
            QTest::mouseClick(control<QPushButton>(whole, QStringLiteral("cmdNext")), Qt::LeftButton);
        }
        const QString path = saved.filePath(QStringLiteral("whole.txt"));
        written = whole->saveTo(path);
        QFile read(path);
        if (read.open(QIODevice::ReadOnly))
            file = read.readAll();
        QTest::keyClick(whole, Qt::Key_Escape);
    });
    auto* open = box(window, 4)->findChild<QPushButton*>(QStringLiteral("cmdOpenWhole"));
    QVERIFY(open && open->isVisible());
    QTest::mouseClick(open, Qt::LeftButton);
    // This comes before the indexing below: a wrong count ends the test here instead of reading
    // past the list.
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages.join(QString()), text);
    QVERIFY(pages[1].startsWith(QStringLiteral("\U0001F372")));
    QVERIFY(pages[2].startsWith(QStringLiteral("\r\nfin")));
    QVERIFY(written);
    // Comparing bytes shows that saving neither translates the line breaks nor adds a byte order
    // mark.
    QCOMPARE(file, text.toUtf8());
}

// A cell of a very long text shows its beginning and says how long it is; shorter ones are whole.
void TestLongTexts::listShowsTheBeginningOfALongCell()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    work.sql(QStringLiteral("UPDATE recipes SET \"Instructions\" = ? WHERE \"Recipe Name\" = 'Soup'"),
             {QStringLiteral("Begin ") + QStringLiteral("x").repeated(5'000'000)});
    frmrecipes window;
    window.show();
    QString tip;
    QString wholeTitle;
    QString wholePlace;
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        auto* grid = control<DataGrid>(list, QStringLiteral("grdDataGrid"));
        const QModelIndex cell = grid->tableView()->model()->index(0, 4);
        tip = cell.data(Qt::ToolTipRole).toString();
        // The grid's menu reads the cell whole.
        grid->tableView()->setCurrentIndex(cell);
        // Registered before the menu action is triggered, since the titles are read while that
        // window is up.
        whenShown<frmwholetext>([&](frmwholetext* whole) {
            wholeTitle = whole->windowTitle();
            wholePlace = control<QLabel>(whole, QStringLiteral("lblPlace"))->text();
            QTest::keyClick(whole, Qt::Key_Escape);
        });
        control<QAction>(grid->tableView(), QStringLiteral("mnuOpenWhole"))->trigger();
    });
    QVERIFY(seen.shown);
    QCOMPARE(seen.rows.size(), 2);
    // Splitting works because none of these texts contains a '|'.
    const QStringList cells = seen.rows[0].split(u'|');
    QCOMPARE(cells[0], QStringLiteral("Soup"));
    // "Begin " takes 6 of the cellLength characters and the x's fill the rest; the ellipsis comes
    // on top of that length.
    QCOMPARE(cells[4], QStringLiteral("Begin ") + QStringLiteral("x").repeated(longtext::cellLength - 6) +
                           QChar(0x2026));
    // 6 + 5,000,000 characters: the tip counts the whole text, not the part in the cell.
    QVERIFY2(tip.contains(QLocale().toString(5'000'006)), qPrintable(tip));
    QCOMPARE(wholeTitle, QStringLiteral("Instructions: the whole text"));
    QVERIFY2(wholePlace.endsWith(QStringLiteral(" of ") + QLocale().toString(5'000'006)),
             qPrintable(wholePlace));
    QCOMPARE(seen.rows[1], QStringLiteral("Stew|||beef|"));
}

// The class is defined only in this source file, so other code gets the test through this
// function. The object has no parent, and the caller takes it over.
QObject* newLongTextsTest()
{
    return new TestLongTexts;
}

#include "tst_longtexts.moc"
