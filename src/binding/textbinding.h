#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

// A text box bound to one field of a data control: its text is the field's value.
struct TextBinding
{
    QString field;
    std::function<QString()> read;
    std::function<void(const QString&)> write;
    // Makes the box read-only (true) for a value that must not be changed here, or gives it back
    // its own setting (false).
    std::function<void(bool)> lock;
};

// The box's maxLength holds for typing; a longer stored value is still shown and kept whole.
TextBinding bindLineEdit(QLineEdit* box, const QString& field);
// A multi-line box: the field keeps its lines separated by carriage return and line feed.
TextBinding bindPlainTextEdit(QPlainTextEdit* box, const QString& field);
