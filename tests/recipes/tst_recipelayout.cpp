// The Recipe window and the recipe list as they are laid out.
#include "recipetests.h"

// Two of the tests are table driven: QtTest runs the body once for each row its _data function
// adds, and each run makes its own WorkFolder and window. The last test goes through both windows
// once for the properties that do not fit a table.
class TestRecipeLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsArePlacedAsDesigned_data();
    void controlsArePlacedAsDesigned();
    void controlsShowTheirTexts_data();
    void controlsShowTheirTexts();
    void windowsHaveTheirSizeTabsAndBars();
};

void TestRecipeLayout::controlsArePlacedAsDesigned_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips"); // left, top, width, height

    // Positions are relative to the container, not to the window. txtFields(0) at 1320, 240 lies
    // in Frame1 at 120, 480 and that in SSTab1 at 120, 120, so it stands at 1560, 840 twips in the
    // window. In frmlist2 the sums keep the 420 of the filter line apart: 420 + 120 = 540.
    const struct
    {
        const char* window;
        const char* name;
        const char* container;
        QRect twips;
    } rows[] = {
        {"frmrecipes", "SSTab1", "frmrecipes", {120, 120, 6855, 4935}},
        {"frmrecipes", "picButtons", "frmrecipes", {120, 5160, 6825, 420}},
        {"frmrecipes", "cmdClose", "frmrecipes", {5880, 5160, 1095, 420}},
        {"frmrecipes", "Frame1", "SSTab1", {120, 480, 6615, 1215}},
        {"frmrecipes", "Frame4", "SSTab1", {120, 1800, 6615, 2535}},
        {"frmrecipes", "datPrimaryRS", "SSTab1", {120, 4440, 6585, 345}},
        {"frmrecipes", "lblLabels(0)", "Frame1", {120, 240, 1815, 255}},
        {"frmrecipes", "txtFields(0)", "Frame1", {1320, 240, 2775, 285}},
        {"frmrecipes", "lblLabels(1)", "Frame1", {4320, 240, 615, 255}},
        {"frmrecipes", "txtFields(1)", "Frame1", {4920, 240, 1455, 285}},
        {"frmrecipes", "lblLabels(2)", "Frame1", {120, 720, 1815, 255}},
        {"frmrecipes", "txtFields(2)", "Frame1", {1320, 720, 1455, 285}},
        {"frmrecipes", "Frame2", "Frame4", {120, 240, 6375, 1215}},
        {"frmrecipes", "Frame3", "Frame4", {120, 1320, 6375, 1095}},
        {"frmrecipes", "lblLabels(3)", "Frame2", {120, 0, 1815, 255}},
        {"frmrecipes", "txtFields(3)", "Frame2", {1320, 0, 5055, 765}},
        {"frmrecipes", "lblLabels(4)", "Frame3", {120, 0, 1815, 255}},
        {"frmrecipes", "txtFields(4)", "Frame3", {1320, 0, 5055, 1005}},
        {"frmrecipes", "cmdAdd", "picButtons", {0, 0, 975, 420}},
        {"frmrecipes", "cmdDelete", "picButtons", {960, 0, 975, 420}},
        {"frmrecipes", "cmdRefresh", "picButtons", {1920, 0, 975, 420}},
        {"frmrecipes", "Command1fdgfdg", "picButtons", {2880, 0, 975, 420}},
        {"frmrecipes", "Command1dsf", "picButtons", {3840, 0, 975, 420}},
        {"frmrecipes", "cmdUpdate", "picButtons", {4800, 0, 975, 420}},
        // Below the filter line (420 twips), the list as it always was.
        {"frmlist2", "filterLine", "frmlist2", {0, 0, 7560, 420}},
        {"frmlist2", "SSTab1", "frmlist2", {120, 420 + 120, 7335, 4695}},
        {"frmlist2", "grdDataGrid", "SSTab1", {120, 480, 7065, 4095}},
        {"frmlist2", "picButtons", "frmlist2", {0, 420 + 4920, 7560, 540}},
        {"frmlist2", "Command1", "picButtons", {4800, 0, 1215, 420}},
        {"frmlist2", "cmdClose", "picButtons", {6240, 0, 1215, 420}},
        {"frmlist2", "datPrimaryRS", "frmlist2", {120, 420 + 2520, 6000, 300}},
    };
    for (const auto& row : rows)
        QTest::addRow("%s %s", row.window, row.name)
            << QString::fromLatin1(row.window) << QString::fromLatin1(row.name)
            << QString::fromLatin1(row.container) << row.twips;
}

// Both the container and the geometry are checked, because the same numbers inside another parent
// would be another place on the screen.
void TestRecipeLayout::controlsArePlacedAsDesigned()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    // Declared before the window, so that it is destroyed after it.
    WorkFolder work;
    std::unique_ptr<QWidget> shown;
    // The tables name just two windows; any other name would be tested against frmlist2.
    if (window == QStringLiteral("frmrecipes"))
        shown = std::make_unique<frmrecipes>();
    else
        shown = std::make_unique<frmlist2>();
    shown->show();
    // Geometry is read once the window is exposed, after any layout that showing it brings about.
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QWidget* placed = control(shown.get(), name);
    QVERIFY(placed);
    QCOMPARE(placed->parentWidget()->objectName(), container);
    QCOMPARE(placed->geometry(), platform::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestRecipeLayout::controlsShowTheirTexts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The ampersand in a button's text marks its shortcut key and is part of text() in Qt, so it
    // is expected here too.
    const char* rows[][3] = {
        {"frmrecipes", "lblLabels(0)", "Recipe Name:"},
        {"frmrecipes", "lblLabels(1)", "Date:"},
        {"frmrecipes", "lblLabels(2)", "Time:"},
        {"frmrecipes", "lblLabels(3)", "Ingredients:"},
        {"frmrecipes", "lblLabels(4)", "Instructions:"},
        {"frmrecipes", "cmdAdd", "&Add"},
        {"frmrecipes", "cmdDelete", "&Delete"},
        {"frmrecipes", "cmdRefresh", "&Refresh"},
        {"frmrecipes", "Command1fdgfdg", "&Print"},
        {"frmrecipes", "Command1dsf", "&List"},
        {"frmrecipes", "cmdUpdate", "&Update"},
        {"frmrecipes", "cmdClose", "&Close"},
        {"frmlist2", "Label1", "Number of recipes :"},
        {"frmlist2", "Label2", "0"},
        {"frmlist2", "Command1", "&Print"},
        {"frmlist2", "cmdClose", "&Close"},
    };
    for (const auto& row : rows)
        QTest::addRow("%s %s", row[0], row[1])
            << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2]);
}

void TestRecipeLayout::controlsShowTheirTexts()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, text);
    WorkFolder work;
    std::unique_ptr<QWidget> shown;
    if (window == QStringLiteral("frmrecipes"))
        shown = std::make_unique<frmrecipes>();
    else
        shown = std::make_unique<frmlist2>(); // not shown: the count is not written yet
    QWidget* labelled = control(shown.get(), name);
    QVERIFY(labelled);
    // A label is also checked for room: the width its text asks for must not exceed the width it
    // has. What is not a label must be a button, since the cast in the other branch is not
    // checked.
    if (auto* label = qobject_cast<QLabel*>(labelled)) {
        QCOMPARE(label->text(), text);
        QVERIFY2(
            label->sizeHint().width() <= label->width(),
            qPrintable(
                QStringLiteral("cut short: %1 > %2").arg(label->sizeHint().width()).arg(label->width())));
    } else {
        QCOMPARE(qobject_cast<QAbstractButton*>(labelled)->text(), text);
    }
}

// Neither window is shown here, so isHidden() and isVisibleTo() are used: isVisible() is false for
// any child of a window that is not shown.
void TestRecipeLayout::windowsHaveTheirSizeTabsAndBars()
{
    WorkFolder work;
    frmrecipes recipes;
    QCOMPARE(recipes.windowTitle(), QStringLiteral("RECIPES"));
    QCOMPARE(recipes.size(), QSize(platform::twipsToPixels(7065), platform::twipsToPixels(5685)));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(recipes.minimumSize(), recipes.maximumSize());
    auto* tabs = control<QTabWidget>(&recipes, QStringLiteral("SSTab1"));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Recipes"));
    QCOMPARE(tabs->tabBar()->font().pointSizeF(), 9.75);
    QCOMPARE(QFontInfo(tabs->tabBar()->font()).styleHint(), QFont::Serif);
    auto* bar = control<DataControl>(&recipes, QStringLiteral("datPrimaryRS"));
    QCOMPARE(bar->toolTip(), QStringLiteral("Use this bar for naviguate between the recipes."));
    QVERIFY(!bar->isHidden());
    // Close lies in front of the right end of the button bar.
    const QPoint overlap = platform::twipsRect(5900, 5200, 1, 1).topLeft();
    // The bar spans 120 to 6945 and Close begins at 5880, so the point 5900 lies in both. Update
    // ends at 120 + 4800 + 975 = 5895, just left of it, so the answer depends on the order of
    // Close and the bar alone.
    QCOMPARE(recipes.childAt(overlap), control(&recipes, QStringLiteral("cmdClose")));
    for (int i : {3, 4}) {
        auto* lines = qobject_cast<QPlainTextEdit*>(box(recipes, i));
        QVERIFY(lines);
        QCOMPARE(lines->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control and does not put a tab character into the text.
        QVERIFY(lines->tabChangesFocus());
    }
    // Box i and label i go by the same number, and the label's buddy must be that very box. The
    // background is expected to be white, whatever colour the system's palette has.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(box(recipes, i)->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(control<QLabel>(&recipes, QStringLiteral("lblLabels(%1)").arg(i))->buddy(), box(recipes, i));
    }

    frmlist2 list;
    QCOMPARE(list.windowTitle(), QStringLiteral("List of all recipes"));
    // The height is the filter line's 420 twips plus 5430 for the rest, 5850 in all.
    QCOMPARE(list.size(), QSize(platform::twipsToPixels(7560), platform::twipsToPixels(420 + 5430)));
    QCOMPARE(list.minimumSize(), list.maximumSize());
    auto* listTabs = control<QTabWidget>(&list, QStringLiteral("SSTab1"));
    QCOMPARE(listTabs->count(), 1);
    QCOMPARE(listTabs->tabText(0), QStringLiteral("List of all recipes"));
    // The count stands right of its label, where the label's text leaves it room.
    auto* label = control<QLabel>(&list, QStringLiteral("Label1"));
    auto* count = control<QLabel>(&list, QStringLiteral("Label2"));
    QCOMPARE(label->pos(), platform::twipsRect(240, 120, 0, 0).topLeft());
    QCOMPARE(count->size(), platform::twipsRect(0, 0, 495, 255).size());
    QCOMPARE(count->y(), platform::twipsToPixels(120));
    // The left edge is a bound and not an exact place, because the label's width can vary with the
    // font: it must reach 1800 twips and also clear the label.
    QVERIFY(count->x() >= platform::twipsToPixels(1800));
    QVERIFY(count->x() > label->geometry().right());
    auto* hidden = control<DataControl>(&list, QStringLiteral("datPrimaryRS"));
    QVERIFY(hidden->isHidden());
    QCOMPARE(hidden->caption(), QStringLiteral(" "));
    auto* grid = control<DataGrid>(&list, QStringLiteral("grdDataGrid"));
    QCOMPARE(grid->caption(), QStringLiteral("Recipes"));
    QStringList headers;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        headers << grid->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({QStringLiteral("Recipe Name"), QStringLiteral("Date"),
                                   QStringLiteral("Time"), QStringLiteral("Ingredients"),
                                   QStringLiteral("Instructions"), QStringLiteral("Cost")}));
    QHeaderView* columnHeader = grid->tableView()->horizontalHeader();
    // The header must have room for two lines of text.
    QVERIFY(columnHeader->height() >= 2 * columnHeader->fontMetrics().height());
    QVERIFY(grid->tableView()->verticalHeader()->isVisibleTo(grid)); // the record selectors
}

// Hands the test to code outside this file, which takes over the parentless object and must delete
// it.
QObject* newRecipeLayoutTest()
{
    return new TestRecipeLayout;
}

#include "tst_recipelayout.moc"
