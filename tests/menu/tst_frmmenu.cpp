#include "costing/weekmenu.h"
#include "data/database.h"
#include "fixture.h"
#include "menu/frmmenu.h"
#include "platform/printservice.h"
#include "platform/tablereport.h"
#include "printedtext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The Week's menu window, driven from the keyboard as a user drives it.
class TestMenuWindow : public QObject
{
    Q_OBJECT
private slots:
    void buildsTheMenuFromTheKeyboard();
};

namespace {

void fillBook(const WorkFolder& work)
{
    work.sql(QStringLiteral(
        R"(INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date", )"
        R"("Product category") VALUES ('Butter', '9.80', '2026-12-01', 'Dairy'), )"
        R"(('Egg', '0.30', '2026-12-01', 'Dairy'), ('Flour', '1.10', '2026-12-01', 'Dry goods'))"));
    work.sql(QStringLiteral(
        R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES )"
        R"(('Cake', '250 g butter' || char(13, 10) || '3 eggs' || char(13, 10) || '500 g flour'), )"
        R"(('Pancakes', '2 eggs' || char(10) || '125 g flour' || char(10) || 'salt'))"));
}

template <typename T> T* child(QWidget& window, const char* name)
{
    auto* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace

void TestMenuWindow::buildsTheMenuFromTheKeyboard()
{
    WorkFolder work;
    fillBook(work);
    MessageLog messages;
    frmmenu window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* recipe = child<QLineEdit>(window, "txtRecipe");
    QTRY_VERIFY(recipe->hasFocus());
    // The type-ahead: Enter takes the name chosen from its list, the next Enter adds the recipe.
    QTest::keyClicks(recipe, QStringLiteral("pan"));
    QTRY_VERIFY(recipe->completer()->popup()->isVisible());
    QTest::keyClick(recipe->completer()->popup(), Qt::Key_Down);
    QTest::keyClick(recipe->completer()->popup(), Qt::Key_Return);
    QCOMPARE(recipe->text(), QStringLiteral("Pancakes"));
    QCOMPARE(costing::readMenu(Database()).size(), 0);
    QTest::keyClick(recipe, Qt::Key_Tab);
    auto* factor = child<QLineEdit>(window, "txtFactor");
    QVERIFY(factor->hasFocus());
    factor->selectAll();
    QTest::keyClicks(factor, QStringLiteral("0,5"));
    QTest::keyClick(factor, Qt::Key_Return);
    QCOMPARE(costing::readMenu(Database()).size(), 1);
    QVERIFY(recipe->hasFocus());
    // A name typed whole: Enter adds it at once, its list shown or not.
    QTest::keyClicks(recipe, QStringLiteral("Cake"));
    QTRY_VERIFY(recipe->completer()->popup()->isVisible());
    QTest::keyClick(recipe->completer()->popup(), Qt::Key_Return);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    const auto menu = costing::readMenu(Database());
    QCOMPARE(menu.size(), 2);
    QCOMPARE(menu[0].name, QStringLiteral("Pancakes"));
    QCOMPARE(menu[0].factor.toCanonicalText(), QStringLiteral("0.5"));
    QCOMPARE(menu[1].name, QStringLiteral("Cake"));
    auto* total = child<QLabel>(window, "lblTotal");
    // 0.25 kg x 9.80 + 4 x 0.30 + 0.5625 kg x 1.10 = 4.26875, rounded once; the salt has no price
    QCOMPARE(total->text(), QStringLiteral("Total: 4.27 (1 line without a price)"));
}

#include "tst_frmmenu.moc"
QObject* newMenuWindowTest()
{
    return new TestMenuWindow;
}
