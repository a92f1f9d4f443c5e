#pragma once

#include <QLabel>

class Database;
class QTimer;

// The short note by which a window says that a recipe went on the week's menu: shown for a few
// seconds, never taking the focus.
class MenuNote : public QLabel
{
    Q_OBJECT
public:
    explicit MenuNote(QWidget* parent);
    void say(const QString& text);

private:
    QTimer* hiding;
};

// Puts the stored recipe (its row key, -1 for none) on the week's menu once and returns what the
// note says: that it was added, or why not.
QString addToWeeksMenu(const Database& database, qint64 recipeKey, const QString& recipeName);
