/*
 * Holds a multi-line box to its length limit by cutting text on its way in, and lays a note over
 * its foot when only part of a text is shown. Key presses, pasted data and input method commits
 * are all measured by the same function against the room left once the selection is replaced. A
 * key press that does not fit is refused with a beep, while pasted and committed text is shortened
 * and then handed to the base class. The note's space is a bottom margin of the viewport, worked
 * out again whenever the note is shown or hidden and whenever the box is resized.
 */
#include "recipes/limitedtextedit.h"

#include "binding/textbinding.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>

// "a\nb" has three characters and one line feed, so it counts four.
qsizetype LimitedPlainTextEdit::storedLength(const QString& text)
{
    return text.size() + text.count(u'\n');
}

// What can still be inserted in place of the selection.
qsizetype LimitedPlainTextEdit::room() const
{
    // The fragment's plain text has line feeds between its lines; the cursor's selectedText() has
    // paragraph separators, which storedLength() would count once instead of twice.
    const QString selected = textCursor().selection().toPlainText();
    // With a limit of 10, a stored length of 9 and a selection of 3, this gives 10 - (9 - 3) = 4.
    // It is negative when a text set by the program is over the limit, and fitting() then returns
    // an empty string.
    return limit - (storedLength(toPlainText()) - storedLength(selected));
}

// The longest beginning of the text that fits, with its line breaks as this box has them.
QString LimitedPlainTextEdit::fitting(const QString& text) const
{
    QString lines = text;
    // The pairs go first: replacing single carriage returns before them would make two line breaks
    // out of one.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    const qsizetype available = room();
    qsizetype used = 0;
    qsizetype count = 0;
    // With 5 available, "ab\ncd" uses 1 + 1 + 2 + 1 = 5 and stops before the "d", so "ab\nc" is
    // returned.
    while (count < lines.size()) {
        qsizetype take = 1;
        if (lines[count].isHighSurrogate() && count + 1 < lines.size())
            take = 2; // never split a character in two halves
        const qsizetype cost = lines[count] == u'\n' ? 2 : take;
        if (used + cost > available)
            break;
        used += cost;
        count += take;
    }
    return lines.left(count);
}

void LimitedPlainTextEdit::keyPressEvent(QKeyEvent* event)
{
    // A Return key can carry a carriage return as its text. fitting() would turn that into a line
    // feed, and the comparison below would fail even with room left, so the line feed is given
    // here.
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
    // Keys without printable text, such as Backspace and the arrows, and shortcuts with Ctrl or
    // Meta pass on to the base class, so a full box can still be shortened and moved about in.
    const bool inserts = lineBreak || (!typed.isEmpty() && typed.front().isPrint() &&
                                       !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
    if (inserts && !isReadOnly() && fitting(typed) != typed) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedPlainTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData fitted;
    fitted.setText(fitting(source->text()));
    QPlainTextEdit::insertFromMimeData(&fitted);
}

void LimitedPlainTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only the committed text is measured; the text still being composed is not yet part of the
    // document.
    const QString committed = fitting(event->commitString());
    if (committed == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The composition, its formatting and the replaced range are carried over, so that only the
    // committed text differs from the event received.
    QInputMethodEvent shortened(event->preeditString(), event->attributes());
    shortened.setCommitString(committed, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&shortened);
}

void LimitedPlainTextEdit::showPartNote(const QString* whole)
{
    if (!whole && !partNote)
        return;
    if (!partNote) {
        partNote = new QWidget(this);
        partNote->setObjectName(objectName() + QStringLiteral(" part note"));
        partNote->setAutoFillBackground(true);
        partNote->setBackgroundRole(QPalette::ToolTipBase);
        partNoteText = new QLabel(partNote);
        partNoteText->setForegroundRole(QPalette::ToolTipText);
        openWhole = new QPushButton(tr("&Open whole..."), partNote);
        openWhole->setObjectName(QStringLiteral("cmdOpenWhole"));
        // Otherwise Enter in a dialog could press this button.
        openWhole->setAutoDefault(false);
        connect(openWhole, &QPushButton::clicked, this, &LimitedPlainTextEdit::wholeTextWanted);
        auto* row = new QHBoxLayout(partNote);
        row->setContentsMargins(4, 1, 1, 1);
        row->addWidget(partNoteText, 1);
        row->addWidget(openWhole);
    }
    if (whole) {
        const QLocale locale;
        partNoteText->setText(tr("Part of %1 characters").arg(locale.toString(whole->size())));
        partNoteText->setToolTip(toolTip());
        openWhole->setAccessibleDescription(toolTip());
    }
    // The visibility is set first because placePartNote() reads it to decide how much room to
    // reserve.
    partNote->setVisible(whole != nullptr);
    placePartNote();
}

bool LimitedPlainTextEdit::partNoteShown() const
{
    // isVisible() would be false while the window around the box is not shown yet, and the note
    // would then get no room; isHidden() tells only what was asked of the note itself.
    return partNote && !partNote->isHidden();
}

void LimitedPlainTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    placePartNote();
}

// The note takes the foot of the box, under the lines and beside the scroll bar.
void LimitedPlainTextEdit::placePartNote()
{
    const int height = partNoteShown() ? partNote->sizeHint().height() : 0;
    // The margin is set before the note's width is taken from the viewport; a height of 0 gives
    // the space back to the text.
    setViewportMargins(0, 0, 0, height);
    if (partNoteShown()) {
        const QRect inside = contentsRect();
        // QRect's bottom() is the last row inside: for a height of 100 from 0 it is 99, and a note
        // 20 high starts at 99 - 20 + 1 = 80.
        partNote->setGeometry(inside.left(), inside.bottom() - height + 1, viewport()->width(), height);
        partNote->raise();
    }
}

TextBinding bindLimitedLineEdit(QLineEdit* box, const QString& field, int maxLength, PartShown partShown)
{
    // The binding takes this limit for typing and lets a longer stored value be shown.
    box->setMaxLength(maxLength);
    return bindLineEdit(box, field, std::move(partShown));
}

TextBinding bindLimitedPlainTextEdit(LimitedPlainTextEdit* box, const QString& field)
{
    // The callback keeps the bare pointer, so the box has to live as long as the binding may call
    // it.
    return bindPlainTextEdit(box, field, [box](const QString* whole) { box->showPartNote(whole); });
}
