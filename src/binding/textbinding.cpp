#include "binding/textbinding.h"

#include "binding/amounttext.h"

#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QPlainTextEdit>
#include <algorithm>
#include <memory>
#include <optional>

namespace longtext {

bool fitsMultiLineBox(const QString& text)
{
    if (text.size() > wholeLength)
        return false;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (lineEnd - lineStart > wholeLineLength)
            return false;
        lineStart = lineEnd + 1;
    }
    return true;
}

QString beginning(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

QString partNote(qsizetype shown, qsizetype whole)
{
    const QLocale locale;
    return QObject::tr("Shown in part: the first %1 of %2 characters.")
        .arg(locale.toString(shown), locale.toString(whole));
}

} // namespace longtext

namespace {

// Whether a box is read-only: its window's own setting, a value that must not be changed here, or
// a text shown only in part. The window's setting is taken when the first value is shown.
struct BoxState
{
    int designed = -1;
    bool locked = false;
    std::optional<QString> whole; // the stored text when the box shows a part of it
    qsizetype shown = 0;          // how many of its characters

    template <typename Box> void apply(Box* box)
    {
        if (designed < 0)
            designed = box->isReadOnly() ? 1 : 0;
        box->setReadOnly(locked || whole || designed == 1);
        QString tip;
        if (whole)
            tip = longtext::partNote(shown, whole->size()) + u' ' +
                  QObject::tr("It is kept whole and cannot be changed here.");
        else if (locked)
            tip = QObject::tr("Kept as it is stored: it cannot be changed here.");
        box->setToolTip(tip);
    }

    // The box set as its new value needs, and the window told whether it shows a part.
    template <typename Box> void afterShowing(Box* box, const PartShown& partShown)
    {
        apply(box);
        if (partShown)
            partShown(whole ? &*whole : nullptr);
    }

    // Keeps the text when only its beginning can be shown; gives what the box shows.
    QString takeShown(const QString& text, bool inPart, qsizetype length)
    {
        whole = inPart ? std::optional<QString>(text) : std::nullopt;
        QString part = inPart ? longtext::beginning(text, length) : text;
        shown = part.size();
        return part;
    }
};

template <typename Box> std::function<void(bool)> lockOf(Box* box, const std::shared_ptr<BoxState>& state)
{
    return [box, state](bool locked) {
        state->locked = locked;
        state->apply(box);
    };
}

} // namespace

TextBinding bindLineEdit(QLineEdit* box, const QString& field, PartShown partShown)
{
    // The box's own limit holds for typing; a longer value stored by another program is shown
    // whole, so that it is not cut and saved cut. The limit is taken at the first value shown,
    // when the window has set it up.
    auto typingLimit = std::make_shared<int>(-1);
    auto state = std::make_shared<BoxState>();
    return TextBinding{field, [box, state] { return state->whole ? *state->whole : box->text(); },
                       [box, typingLimit, state, partShown](const QString& text) {
                           if (*typingLimit < 0)
                               *typingLimit = box->maxLength();
                           const QString shown = state->takeShown(text, text.size() > longtext::lineBoxLength,
                                                                  longtext::lineBoxLength);
                           box->setMaxLength(std::max(*typingLimit, static_cast<int>(shown.size())));
                           box->setText(shown);
                           box->setCursorPosition(0);
                           state->afterShowing(box, partShown);
                       },
                       lockOf(box, state)};
}

namespace {

// An amount shown in the regional form and read back by the inverse given.
TextBinding bindShownAmount(QLineEdit* box, const QString& field, QString (*storedOf)(const QString&))
{
    const TextBinding plain = bindLineEdit(box, field);
    struct Shown
    {
        QString stored;
        QString text;
    };
    auto shown = std::make_shared<Shown>();
    return TextBinding{field,
                       [read = plain.read, shown, storedOf] {
                           const QString text = read();
                           return text == shown->text ? shown->stored : storedOf(text);
                       },
                       [write = plain.write, shown](const QString& stored) {
                           *shown = {stored, amounttext::shown(stored)};
                           write(shown->text);
                       },
                       plain.lock};
}

} // namespace

TextBinding bindAmountLineEdit(QLineEdit* box, const QString& field)
{
    return bindShownAmount(box, field, [](const QString& typed) { return amounttext::stored(typed); });
}

TextBinding bindComputedAmountLineEdit(QLineEdit* box, const QString& field)
{
    return bindShownAmount(box, field,
                           [](const QString& written) { return amounttext::storedSpelling(written); });
}

TextBinding bindPlainTextEdit(QPlainTextEdit* box, const QString& field, PartShown partShown)
{
    auto state = std::make_shared<BoxState>();
    return TextBinding{field,
                       [box, state] {
                           if (state->whole)
                               return *state->whole;
                           QString text = box->toPlainText();
                           text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                           return text;
                       },
                       [box, state, partShown](const QString& text) {
                           // The stored text is looked at before it is copied: it may be very long.
                           QString lines = state->takeShown(text, !longtext::fitsMultiLineBox(text),
                                                            longtext::partLength);
                           if (state->whole && lines.endsWith(u'\r')) {
                               lines.chop(1); // the part ends between the two characters of a line break
                               --state->shown;
                           }
                           lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                           box->setPlainText(lines);
                           state->afterShowing(box, partShown);
                       },
                       lockOf(box, state)};
}
