#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The find bar of a bound window: the text, the field (one or all), "Match case" and "Whole
// field", and buttons for the previous and next match. Ctrl+F opens it in its window, F3 and
// Shift+F3 find the next and previous match (opening it if needed), Enter and Shift+Enter in the
// bar do the same, Escape closes it and gives the focus back to where it was. What happened is
// said in the bar: nothing, "Not found", or that the search went on from the other end.
class FindBar : public QFrame
{
    Q_OBJECT
public:
    struct Request
    {
        QString text;
        int field; // index into the fields given, or -1 for all
        bool matchCase;
        bool wholeField;
        bool backwards;
    };
    // Stopped: a failure the window has reported (a changed record that could not be stored).
    enum class Outcome { Found, FoundAfterWrapping, NotFound, Stopped };

    // Adds the bar to the window, hidden, with the window's shortcuts.
    explicit FindBar(QWidget* window);

    void setFields(const QStringList& captions);
    // Opens the bar, its text selected for typing; the focus comes back on close.
    void open();
    void close();
    // Runs the search the bar holds; with no text yet, only opens the bar.
    void findAgain(bool backwards);

    QString statusText() const;

    // The search itself, done by the window.
    std::function<Outcome(const Request& request)> onFind;

    QLineEdit* findText;
    QComboBox* findField;
    QCheckBox* matchCase;
    QCheckBox* wholeField;
    QToolButton* previousButton;
    QToolButton* nextButton;
    QLabel* status;

private:
    QPointer<QWidget> focusBefore;
};
