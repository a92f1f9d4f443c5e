#pragma once

// What the tests of the Recipe window and the recipe list share.
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/recordsetmodel.h"
#include "costing/nameindexbuild.h"
#include "data/database.h"
#include "fixture.h"
#include "platform/mousepointer.h"
#include "platform/printservice.h"
#include "platform/twips.h"
#include "recipes/frmcost.h"
#include "recipes/frmlist2.h"
#include "recipes/frmrecipes.h"
#include "recipes/recipecostcolumn.h"
#include "recipes/recipereports.h"
#include "testbook.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The test classes of this program; main.cpp runs them in turn.
QObject* newRecipeLayoutTest();
QObject* newRecipeWindowTest();
QObject* newRecipeListTest();
QObject* newLongTextsTest();
QObject* newCostWindowTest();

inline const QString soupIngredients = QStringLiteral("4 onions\r\n1 l broth\r\nbutter");

// The helpers take a WorkFolder or a TestBook.
template <typename Book> void addRecipe(const Book& work, const QStringList& values)
{
    work.sql(QStringLiteral("INSERT INTO recipes VALUES (?, ?, ?, ?, ?)"), values);
}

template <typename Book> void addSoupAndStew(const Book& work)
{
    addRecipe(work, {QStringLiteral("Soup"), QStringLiteral("12/03/2024"), QStringLiteral("10:30:00"),
                     soupIngredients, QStringLiteral("Cut the onions.\r\nCook them.")});
    addRecipe(work, {QStringLiteral("Stew"), QString(), QString(), QStringLiteral("beef"), QString()});
}

// The column that keys a table's rows in the book's SQL.
inline QString rowKeyOf(const WorkFolder&)
{
    return QStringLiteral("rowid");
}
inline QString rowKeyOf(const TestBook& book)
{
    return book.rowKey();
}

template <typename Book> QStringList recipeRows(const Book& work)
{
    return work.sql(QStringLiteral(R"(SELECT "Recipe Name", "Date", "Time", "Ingredients", "Instructions" )"
                                   "FROM recipes ORDER BY %1")
                        .arg(rowKeyOf(work)));
}

template <typename Book>
void addProduct(const Book& work, const QString& name, const QString& price, const QString& date = {})
{
    work.sql(
        QStringLiteral(R"(INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date") )"
                       "VALUES (?, ?, ?)"),
        {name, price, date});
}

inline QWidget* box(const QWidget& window, int index)
{
    return control(&window, QStringLiteral("txtFields(%1)").arg(index));
}

// A box's text as the field stores it.
inline QString boxText(const QWidget& window, int index)
{
    if (auto* line = qobject_cast<QLineEdit*>(box(window, index)))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(box(window, index))
        ->toPlainText()
        .replace(u'\n', QStringLiteral("\r\n"));
}

inline void click(const QWidget& window, const QString& name)
{
    auto* button = control<QAbstractButton>(&window, name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QString positionCaption(const QWidget& window)
{
    return control<DataControl>(&window, QStringLiteral("datPrimaryRS"))->caption();
}

// Types as a user does; "\n" is a press of Enter.
inline void typeInto(QWidget* target, const QString& text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClicks(target, lines[i]);
    }
}

// What the list showed while it was open.
struct ListSeen
{
    bool shown = false;
    bool active = false;
    QString count;
    QStringList rows; // the fields' cells joined by '|', as the grid shows them
    qint64 currentRow = -2;
};

// Opens the list with the List button, runs the action on it, reads what it shows, and closes it
// with its Close button. A list that is not shown leaves shown false.
inline ListSeen openList(const QWidget& window, std::function<void(frmlist2*)> action = {})
{
    // Shared: a list never shown leaves the wait running after this returns.
    auto seen = std::make_shared<ListSeen>();
    whenShown<frmlist2>([seen, action](frmlist2* list) {
        seen->shown = true;
        seen->active = QTest::qWaitForWindowActive(list); // Activate counts the recipes
        if (action)
            action(list);
        seen->count = control<QLabel>(list, QStringLiteral("Label2"))->text();
        auto* grid = control<DataGrid>(list, QStringLiteral("grdDataGrid"));
        const QAbstractItemModel* rows = grid->tableView()->model();
        for (int row = 0; row < std::min(rows->rowCount(), 10); ++row) {
            QStringList cells;
            for (int column = 0; column < rows->columnCount(); ++column) {
                if (!grid->model()->isComputedColumn(column))
                    cells << rows->index(row, column).data().toString();
            }
            seen->rows << cells.join(u'|');
        }
        seen->currentRow = grid->currentRow();
        QTest::mouseClick(control<QPushButton>(list, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    // The list is modal: the click returns once it is closed.
    click(window, QStringLiteral("Command1dsf"));
    return *seen;
}

inline QStringList trimmedLines(const QString& page)
{
    QStringList lines;
    for (const QString& line : page.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}
