#include "recipes/limitedtextedit.h"

#include "binding/textbinding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

qsizetype LimitedPlainTextEdit::storedLength(const QString& text)
{
    return text.size() + text.count(u'\n');
}

// What can still be inserted in place of the selection.
qsizetype LimitedPlainTextEdit::room() const
{
    const QString selected = textCursor().selection().toPlainText();
    return limit - (storedLength(toPlainText()) - storedLength(selected));
}

// The longest beginning of the text that fits, with its line breaks as this box has them.
QString LimitedPlainTextEdit::fitting(const QString& text) const
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    const qsizetype available = room();
    qsizetype used = 0;
    qsizetype count = 0;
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
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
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
    const QString committed = fitting(event->commitString());
    if (committed == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent shortened(event->preeditString(), event->attributes());
    shortened.setCommitString(committed, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&shortened);
}

TextBinding bindLimitedLineEdit(QLineEdit* box, const QString& field, int maxLength)
{
    box->setMaxLength(maxLength);
    TextBinding binding = bindLineEdit(box, field);
    const auto show = binding.write;
    binding.write = [box, maxLength, show](const QString& text) {
        box->setMaxLength(std::max<int>(maxLength, static_cast<int>(text.size())));
        show(text);
    };
    return binding;
}
