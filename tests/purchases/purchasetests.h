#pragma once

#include "binding/datacontrol.h"
#include "fixture.h"
#include "platform/twips.h"
#include "purchases/frmproduct.h"
#include "testbook.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

// The test classes; main.cpp runs them in turn.
QObject* newPriceRoutineTest();
QObject* newProductTotalsTest();
QObject* newPurchaseWindowTest();
QObject* newLiveTotalTest();
QObject* newTotalsWindowTest();
QObject* newProductListTest();
QObject* newListViewTest();

// The messages as the user reads them.
namespace expectedMessage {
inline const QString enterPriceAndQuantityToAdd =
    QStringLiteral("You must enter the price and the quantity of the product ! ");
inline const QString enterPriceAndQuantity =
    QStringLiteral("You must enter the price and the quantity of the product.");
inline const QString enterDecimals = QStringLiteral("You must enter decimal for the price and the category.");
} // namespace expectedMessage

// Makes the named locale the default (the user's regional settings) for the scope's life.
class LocaleScope
{
public:
    explicit LocaleScope(const QString& name) : previous(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(previous); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale previous;
};

// The book the windows of a case open (testbook.h).
using PurchaseBook = WindowBook;

// Cuts every connection to the server book but the one that asks, as a server restart or a network
// cut does to a window's connection.
inline void cutOtherConnections(const PurchaseBook& book)
{
    book.sql(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                            "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}

// The column that keys the rows in the book's SQL.
inline QString rowKeyOf(const WorkFolder&)
{
    return QStringLiteral("rowid");
}
inline QString rowKeyOf(const PurchaseBook& book)
{
    return book.book.rowKey();
}

template <typename Book>
void addProduct(const Book& work, const QString& name, const QString& price, const QString& quantity,
                const QString& total)
{
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\", "
                            "\"Quantity -kg or by unit-\", \"Total Price of product\") VALUES (?, ?, ?, ?)"),
             {name, price, quantity, total});
}

// Every product as "name|price|quantity|total", in the table's order; NULL reads "<null>".
template <typename Book> QStringList products(const Book& work)
{
    return work.sql(
        QStringLiteral("SELECT \"Product Name\", \"Price -kg or by unit-\", \"Quantity -kg or by unit-\", "
                       "\"Total Price of product\" FROM product ORDER BY %1")
            .arg(rowKeyOf(work)));
}

// A table of a window's controls and where they are: the objectName, the text and the place in
// twips (left, top, width, height), one row a control.
inline void addControlPlaceColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips");
}

inline void controlPlace(const char* name, const char* text, int left, int top, int width, int height)
{
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text)
                        << QRect(left, top, width, height);
}

inline QLineEdit* box(const QWidget* window, int index)
{
    return control<QLineEdit>(window, QStringLiteral("txtFields(%1)").arg(index));
}

inline void click(const QWidget* window, const char* buttonName)
{
    QTest::mouseClick(control<QPushButton>(window, QString::fromLatin1(buttonName)), Qt::LeftButton);
}

// Acts on the modal window W as soon as it is shown, for as long as the watch lives. It stops with
// the test step, so it also serves for a window that must not open: seen stays false.
template <typename W> class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(W*)> action) : action(std::move(action))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<W*>(widget); window && window->isVisible()) {
                    timer.stop();
                    seen = true;
                    this->action(window);
                    return;
                }
            }
        });
        timer.start();
    }
    bool seen = false;

private:
    std::function<void(W*)> action;
    QTimer timer;
};

// Gives the activation back to a window after a modal window over it closed, as the desktop's
// window manager does (the offscreen platform of the tests leaves no window active).
inline bool reactivate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Replaces a box's text as a user does: select all, erase, type.
inline void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// The Purchase window shown and active, as the user meets it.
struct PurchaseWindow
{
    PurchaseWindow()
    {
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the Purchase window did not become active");
    }
    QString caption() const
    {
        return window.findChild<DataControl*>(QStringLiteral("datPrimaryRS"))->caption();
    }
    void arrow(const char* name) const
    {
        QTest::mouseClick(control<QToolButton>(&window, QString::fromLatin1(name)), Qt::LeftButton);
    }
    frmproduct window;
};

// The control stands where the window description puts it (in twips) and shows its text.
inline void verifyPlaced(const QWidget* window, const QString& name, const QString& text, const QRect& twips)
{
    const QWidget* widget = control<QWidget>(window, name);
    QCOMPARE(widget->geometry(), platform::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        QCOMPARE(label->text(), text);
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        QCOMPARE(button->text(), text);
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        QCOMPARE(edit->text(), text);
}
