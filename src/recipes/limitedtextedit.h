#pragma once

#include <QPlainTextEdit>

#include "binding/textbinding.h"

class QLabel;
class QLineEdit;
class QPushButton;

// A multi-line box that takes at most maxLength characters as its field stores them: every line
// break is stored as carriage return and line feed, two characters. The limit holds for typing,
// pasting, dropping and input methods; a longer text set by the program (a value stored elsewhere)
// is shown whole and can be shortened, but not lengthened.
class LimitedPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    void setMaxLength(int length) { limit = length; }
    int maxLength() const { return limit; }

    // The length of a text of this box in the field: "\n" counts two.
    static qsizetype storedLength(const QString& text);

    // A note at the foot of the box saying that it shows only the beginning of a stored text, with
    // a button that asks for the whole (wholeTextWanted); null hides it (the text is shown whole).
    void showPartNote(const QString* whole);
    bool partNoteShown() const;

Q_SIGNALS:
    void wholeTextWanted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    qsizetype room() const;
    QString fitting(const QString& text) const;
    void placePartNote();

    int limit = 32767;
    QWidget* partNote = nullptr; // built when first needed
    QLabel* partNoteText = nullptr;
    QPushButton* openWhole = nullptr;
};

// Binds a one-line box to its field with a length limit for what the user types or pastes. The
// box's own limit would cut a longer stored value when it is shown, and the cut text would then be
// saved as a change: such a value is shown whole instead (a very long one in part, read-only).
TextBinding bindLimitedLineEdit(QLineEdit* box, const QString& field, int maxLength,
                                PartShown partShown = {});
// Binds a multi-line box to its field; a text too long to be laid out at once shows its
// beginning, read-only, with the note.
TextBinding bindLimitedPlainTextEdit(LimitedPlainTextEdit* box, const QString& field);
