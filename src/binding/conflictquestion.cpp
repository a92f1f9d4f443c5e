/*
 * Puts a record conflict to the user as one message that lists, for each field in conflict, the
 * stored value and the typed one, then explains the three answers. askAboutConflict shows that
 * text and turns the button pressed into a ConflictChoice for its caller; it saves nothing itself.
 */
#include "binding/conflictquestion.h"

#include "data/recordconflict.h"
#include "platform/messagebox.h"

#include <QObject>

namespace {

// A value as the message shows it: indented under its field, long texts cut, so that the box
// stays on the screen whatever the record holds.
QString shownValue(const QString& value)
{
    constexpr qsizetype maxLength = 300;
    constexpr qsizetype maxLines = 6;
    if (value.isEmpty())
        return QObject::tr("(empty)");
    // The text is cut to 300 characters before it is split, then to 6 lines. A short value of 8
    // lines thus shows its first 6 and an ellipsis.
    QStringList lines = value.left(maxLength).split(QStringLiteral("\n"));
    bool cut = value.size() > maxLength;
    if (lines.size() > maxLines) {
        lines = lines.mid(0, maxLines);
        cut = true;
    }
    for (QString& line : lines) {
        // Splitting at the line feed leaves the carriage return of a CRLF ending on the line.
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    QString shown = lines.join(QStringLiteral("\n        "));
    if (cut)
        shown += QChar(0x2026);
    return shown;
}

} // namespace

QString conflictQuestion(const RecordConflict& conflict)
{
    QString text =
        QObject::tr("Another program changed this record after this window read it.") + QStringLiteral("\n");
    for (const FieldConflict& field : conflict.fields) {
        text += QStringLiteral("\n") + field.name + QStringLiteral("\n    ") + QObject::tr("Theirs: ") +
                shownValue(field.theirs) + QStringLiteral("\n    ") + QObject::tr("Yours: ") +
                shownValue(field.typed) + QStringLiteral("\n");
    }
    return text + QStringLiteral("\n") +
           QObject::tr("Keep theirs: the window shows the record as it is stored now, without your change "
                       "of these fields.\nWrite over: your values are saved in place of theirs.\nCancel: "
                       "nothing is saved, and what you typed stays in the window.");
}

ConflictChoice askAboutConflict(const RecordConflict& conflict)
{
    switch (
        platform::showMessage(conflictQuestion(conflict), platform::MessageButtons::KeepTheirsOrWriteOver)) {
    case platform::MessageAnswer::KeepTheirs:
        return ConflictChoice::KeepTheirs;
    case platform::MessageAnswer::WriteOver:
        return ConflictChoice::WriteOver;
    // Any other answer counts as Cancel, so stored values are not overwritten without a clear
    // choice.
    default:
        return ConflictChoice::Cancel;
    }
}
