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

// Text boxes lay a text out whole when it is shown: a line of a million characters takes them
// seconds, fifty million never end. A stored text longer than a box lays out in a moment is shown
// in part, read-only, and kept whole: the binding reads it back as stored, so it is never cut and
// never written back.
namespace longtext {
// A one-line box shows at most this many characters; a longer text shows its beginning.
constexpr qsizetype lineBoxLength = 10'000;
// A multi-line box shows a text whole up to this length and this length of its longest line.
constexpr qsizetype wholeLength = 1'000'000;
constexpr qsizetype wholeLineLength = 10'000;
// What a multi-line box shows of a longer text.
constexpr qsizetype partLength = 10'000;
// A grid cell shows at most this many characters, followed by an ellipsis.
constexpr qsizetype cellLength = 4'000;

// Whether a multi-line box shows this stored text whole (lines end at line feeds).
bool fitsMultiLineBox(const QString& text);
// The first characters of the text, never half of a character.
QString beginning(const QString& text, qsizetype length);
// "Shown in part: the first 10,000 of 52,428,800 characters.", in the regional number form.
QString partNote(qsizetype shown, qsizetype whole);
} // namespace longtext

// Told each time the box shows a value: the whole text when only a part of it is shown, else null.
using PartShown = std::function<void(const QString* whole)>;

// The box's maxLength holds for typing; a longer stored value is still shown and kept whole.
TextBinding bindLineEdit(QLineEdit* box, const QString& field, PartShown partShown = {});
// A multi-line box: the field keeps its lines separated by carriage return and line feed.
TextBinding bindPlainTextEdit(QPlainTextEdit* box, const QString& field, PartShown partShown = {});
// A box of an amount: a value stored in the canonical form (a period, no grouping) is shown in the
// user's regional form, and a typed text that reads as a number there is stored in the canonical
// form, so the file reads the same under every regional setting. Any other text is shown and kept
// as it stands, and a value left as shown is kept exactly as stored.
TextBinding bindAmountLineEdit(QLineEdit* box, const QString& field);
// A box of an amount that the program writes in the regional form of a stored text (a total
// " 0.995" written as " 0,995" in German): it is stored back character for character, its leading
// blank kept. A value left as shown is kept exactly as stored.
TextBinding bindComputedAmountLineEdit(QLineEdit* box, const QString& field);
