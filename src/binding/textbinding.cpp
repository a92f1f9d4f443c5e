#include "binding/textbinding.h"

#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <algorithm>
#include <memory>

namespace {

// A box locked for one value keeps the read-only setting its window gave it for the others.
template <typename Box> std::function<void(bool)> lockOf(Box* box)
{
    auto designed = std::make_shared<int>(-1);
    return [box, designed](bool locked) {
        if (*designed < 0)
            *designed = box->isReadOnly() ? 1 : 0;
        box->setReadOnly(locked || *designed == 1);
        box->setToolTip(locked ? QObject::tr("Kept as it is stored: it cannot be changed here.") : QString());
    };
}

} // namespace

TextBinding bindLineEdit(QLineEdit* box, const QString& field)
{
    // The box's own limit holds for typing; a longer value stored by another program is shown
    // whole, so that it is not cut and saved cut. The limit is taken at the first value shown,
    // when the window has set it up.
    auto typingLimit = std::make_shared<int>(-1);
    return TextBinding{field, [box] { return box->text(); },
                       [box, typingLimit](const QString& text) {
                           if (*typingLimit < 0)
                               *typingLimit = box->maxLength();
                           box->setMaxLength(std::max(*typingLimit, static_cast<int>(text.size())));
                           box->setText(text);
                           box->setCursorPosition(0);
                       },
                       lockOf(box)};
}

TextBinding bindPlainTextEdit(QPlainTextEdit* box, const QString& field)
{
    return TextBinding{field,
                       [box] {
                           QString text = box->toPlainText();
                           text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                           return text;
                       },
                       [box](const QString& text) {
                           QString lines = text;
                           lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                           box->setPlainText(lines);
                       },
                       lockOf(box)};
}
