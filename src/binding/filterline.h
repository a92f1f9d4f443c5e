#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The filter line above a list's grid: a text that any field may contain and "Show all", which
// clears every part, and below them the list's own conditions (added with addPart). The list is told once
// the user pauses typing, at once on Enter. Escape in the line clears it.
class FilterLine : public QWidget
{
    Q_OBJECT
public:
    explicit FilterLine(QWidget* parent = nullptr);

    QString text() const;
    // A labelled part of the window's own (a date, a category); cleared by "Show all" through
    // clearPart, and changes in it are reported by calling changedNow.
    void addPart(QLabel* label, QWidget* part, std::function<void()> clearPart);
    void changedSoon(); // after a pause
    void changedNow();
    void clear();

    std::function<void()> onChanged;

    QLabel* filterLabel;
    QLineEdit* filterText;
    QPushButton* showAll;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHBoxLayout* layout;
    QHBoxLayout* partsRow; // the list's own parts, on a second row
    QTimer pause;
    QList<std::function<void()>> clearParts;
};
