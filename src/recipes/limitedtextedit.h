#pragma once

#include <QPlainTextEdit>

class QLineEdit;
struct TextBinding;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    qsizetype room() const;
    QString fitting(const QString& text) const;

    int limit = 32767;
};

// Binds a one-line box to its field with a length limit for what the user types or pastes. The
// box's own limit would cut a longer stored value when it is shown, and the cut text would then be
// saved as a change: such a value is shown whole instead.
TextBinding bindLimitedLineEdit(QLineEdit* box, const QString& field, int maxLength);
