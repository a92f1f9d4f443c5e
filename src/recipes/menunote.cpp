/*
 * Shows a note over a window for four seconds and puts a stored recipe on the week's menu, giving
 * the outcome as text for such a note.
 */
#include "recipes/menunote.h"

#include "costing/weekmenu.h"
#include "data/dataerror.h"

#include <QTimer>

MenuNote::MenuNote(QWidget* parent) : QLabel(parent), hiding(new QTimer(this))
{
    setObjectName(QStringLiteral("lblMenuNote"));
    setFocusPolicy(Qt::NoFocus);
    hide();
    hiding->setSingleShot(true);
    hiding->setInterval(4000);
    connect(hiding, &QTimer::timeout, this, &QLabel::hide);
}

void MenuNote::say(const QString& text)
{
    setText(text);
    setToolTip(text);
    show();
    raise();
    // Starting a running timer begins its four seconds anew, so a second note is not hidden early
    // by the first one's timeout.
    hiding->start();
}

QString addToWeeksMenu(const Database& database, qint64 recipeKey, const QString& recipeName)
{
    if (recipeKey < 0)
        return QStringLiteral("Store the recipe first: the menu takes stored recipes.");
    const QString name = recipeName.trimmed();
    try {
        costing::addToMenu(database, recipeKey, name, Decimal::fromInt(1));
    } catch (const DataError& error) {
        return QStringLiteral("Not added to the menu: %1").arg(error.text);
    }
    return QStringLiteral("Added to the week's menu: %1")
        .arg(name.isEmpty() ? QStringLiteral("(no name)") : name);
}
