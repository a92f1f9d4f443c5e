/*
 * Runs a search bar that holds the question and shows the answer, while the search itself is done
 * by the onFind callback. Buttons, window shortcuts and Enter in the text all end in findAgain,
 * which packs the controls into a Request and turns the returned Outcome into status text. open
 * and findAgain both note the widget that had the focus before the bar appeared, and close gives
 * the focus back to it.
 */
#include "binding/findbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace {

// The shortcut belongs to the window and not to the bar, because a shortcut whose parent widget is
// hidden does not fire, and these keys must work while the bar is closed.
QShortcut* windowShortcut(const QKeySequence& keys, QWidget* window)
{
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

// Enter and Shift+Enter in the text find the next and the previous match.
class FindTextEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    std::function<void(bool backwards)> onEnter;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter) {
            onEnter(event->modifiers().testFlag(Qt::ShiftModifier));
            // Returning before the base class leaves the key event accepted, so Enter does not go
            // on to press a dialog's default button.
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

FindBar::FindBar(QWidget* window) : QFrame(window)
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(tr("Find"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(3);

    auto* text = new FindTextEdit(this);
    text->onEnter = [this](bool backwards) { findAgain(backwards); };
    findText = text;
    findText->setObjectName(QStringLiteral("findText"));
    findText->setPlaceholderText(tr("Find"));
    findText->setAccessibleName(tr("Find text"));
    findText->setMinimumWidth(90);
    findField = new QComboBox(this);
    findField->setObjectName(QStringLiteral("findField"));
    findField->setAccessibleName(tr("Find in field"));
    // The width follows the minimum length set below, not the longest caption, so long field names
    // cannot widen the bar.
    findField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    findField->setMinimumContentsLength(7);
    matchCase = new QCheckBox(tr("Match ca&se"), this);
    matchCase->setObjectName(QStringLiteral("matchCase"));
    wholeField = new QCheckBox(tr("&Whole field"), this);
    wholeField->setObjectName(QStringLiteral("wholeField"));
    previousButton = new QToolButton(this);
    previousButton->setObjectName(QStringLiteral("findPrevious"));
    previousButton->setText(QStringLiteral("▲"));
    previousButton->setAccessibleName(tr("Find previous"));
    previousButton->setToolTip(tr("Find previous (Shift+F3)"));
    nextButton = new QToolButton(this);
    nextButton->setObjectName(QStringLiteral("findNext"));
    nextButton->setText(QStringLiteral("▼"));
    nextButton->setAccessibleName(tr("Find next"));
    nextButton->setToolTip(tr("Find next (F3); Escape closes the bar"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("findStatus"));
    status->setAccessibleDescription(tr("What the last search found"));
    layout->addWidget(findText, 2);
    layout->addWidget(findField, 1);
    layout->addWidget(matchCase);
    layout->addWidget(wholeField);
    layout->addWidget(previousButton);
    layout->addWidget(nextButton);
    layout->addWidget(status, 3);
    // Puts in "All fields" at once, so the box has a valid choice even before the window gives its
    // captions.
    setFields({});
    // An explicit hide is needed: otherwise the bar, being a child, would appear together with its
    // window.
    hide();

    connect(previousButton, &QToolButton::clicked, this, [this] { findAgain(true); });
    connect(nextButton, &QToolButton::clicked, this, [this] { findAgain(false); });
    // A changed question starts without the last answer.
    connect(findText, &QLineEdit::textEdited, status, &QLabel::clear);
    connect(windowShortcut(QKeySequence::Find, window), &QShortcut::activated, this, &FindBar::open);
    connect(windowShortcut(QKeySequence(Qt::Key_F3), window), &QShortcut::activated, this,
            [this] { findAgain(false); });
    connect(windowShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window), &QShortcut::activated, this,
            [this] { findAgain(true); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the bar only while the focus is inside it; elsewhere in the window the key
    // keeps its own meaning.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::close);
}

void FindBar::setFields(const QStringList& captions)
{
    // Refilling drops the earlier choice: the first item added to the empty box becomes current,
    // so the search is over all fields again.
    findField->clear();
    findField->addItem(tr("All fields"));
    findField->addItems(captions);
}

void FindBar::open()
{
    QWidget* focus = QApplication::focusWidget();
    // Noted only when the bar is about to appear, so pressing Ctrl+F again while it is open keeps
    // the first widget noted.
    if (!isVisible() && focus && !isAncestorOf(focus))
        focusBefore = focus;
    show();
    raise();
    findText->setFocus(Qt::ShortcutFocusReason);
    findText->selectAll();
}

void FindBar::close()
{
    hide();
    // The pointer turns null if that widget has been destroyed in the meantime, and then the focus
    // is not directed anywhere.
    if (focusBefore)
        focusBefore->setFocus(Qt::OtherFocusReason);
}

void FindBar::findAgain(bool backwards)
{
    // Shows the bar without moving the focus into it, so F3 can step through matches from the
    // grid. The focus is noted here because open, if called below, finds the bar already visible
    // and skips that step.
    if (!isVisible()) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && !isAncestorOf(focus))
            focusBefore = focus;
        show();
        raise();
    }
    if (findText->text().isEmpty() || !onFind) {
        open();
        return;
    }
    // Entry 0 of the box is "All fields", so the index is shifted by one: entry 0 gives -1, and
    // entry 3 gives field 2.
    const Outcome outcome = onFind(Request{findText->text(), findField->currentIndex() - 1,
                                           matchCase->isChecked(), wholeField->isChecked(), backwards});
    switch (outcome) {
    case Outcome::Found:
        status->clear();
        break;
    case Outcome::FoundAfterWrapping:
        // One word, for narrow windows; the tip says which way.
        status->setText(tr("Wrapped"));
        status->setToolTip(backwards ? tr("Went on from the bottom") : tr("Went on from the top"));
        break;
    case Outcome::NotFound:
        status->setText(tr("Not found"));
        break;
    case Outcome::Stopped:
        status->setText(tr("Search stopped"));
        break;
    }
}

QString FindBar::statusText() const
{
    return status->text();
}
