#pragma once

#include "platform/form.h"

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// A text too long for its box, read whole a page at a time (a text box lays out a page in a
// moment, never fifty million characters), copied to the clipboard or saved into a file as it is
// stored. The Recipe window and the recipe list open it modal on a stored value:
//     frmwholetext window(QStringLiteral("Instructions"), text, this);
//     window.showModal();
class frmwholetext : public platform::Form
{
    Q_OBJECT
public:
    static constexpr qsizetype pageLength = 20'000;

    frmwholetext(const QString& title, QString text, QWidget* parent = nullptr);

    qsizetype pageCount() const { return static_cast<qsizetype>(pageStarts.size()); }
    qsizetype currentPage() const { return page; }
    // The stored characters of the page shown (lines end in carriage return and line feed).
    QString pageText() const;
    void showPage(qsizetype number);
    // Writes the text as it is stored, in UTF-8; false after the failure was shown.
    bool saveTo(const QString& path);

private:
    void cmdCopy_Click();
    void cmdSave_Click();

    QString title;
    QString text;
    std::vector<qsizetype> pageStarts;
    qsizetype page = 0;

    QLabel* lblPlace;
    QPlainTextEdit* txtWhole;
    QPushButton* cmdFirst;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdLast;
    QPushButton* cmdCopy;
    QPushButton* cmdSave;
    QPushButton* cmdClose;
};
