/*
 * Ties a field name to a text box through a pair of functions, one reading the box and one filling
 * it; both hold the bare pointer, so the box must outlive the binding.
 */
#include "data/textbinding.h"

#include <QLineEdit>
#include <QPlainTextEdit>

TextBinding bindLineEdit(QLineEdit* box, const QString& field)
{
    return TextBinding{field, [box] { return box->text(); },
                       [box](const QString& text) {
                           box->setText(text);
                           // setText leaves the cursor at the end, which would scroll a long
                           // text's beginning out of view.
                           box->setCursorPosition(0);
                       }};
}

TextBinding bindPlainTextEdit(QPlainTextEdit* box, const QString& field)
{
    return TextBinding{field,
                       [box] {
                           QString text = box->toPlainText();
                           // The box separates lines with "\n", the field's text with "\r\n":
                           // "a\r\nb" is shown as "a\nb" and read back as "a\r\nb".
                           text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                           return text;
                       },
                       [box](const QString& text) {
                           QString lines = text;
                           lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                           box->setPlainText(lines);
                       }};
}
