/*
 * Splits one text into pages when the window is built, then shows them one at a time, while
 * copying and saving work on the whole text. The constructor records where each page starts; from
 * then on the text and the starts stay as they are, and showPage is what changes the current page.
 * It takes the page's characters from pageText and brings the box, the place label and the
 * navigation buttons into line with it.
 */
#include "recipes/frmwholetext.h"

#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/mousepointer.h"
#include "platform/twips.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

using platform::placeTwips;

namespace {

// Where the page after the one starting here begins: never between the halves of a character or
// between the carriage return and the line feed of a line break.
qsizetype nextPageStart(const QString& text, qsizetype start)
{
    qsizetype end = std::min(start + frmwholetext::pageLength, text.size());
    // A break that would fall inside a pair moves one character back, so a pair at positions
    // 19,999 and 20,000 goes whole to the next page. The test against start + 1 keeps at least one
    // character on every page; without it a page length of 1 could repeat a start and the
    // constructor's loop would not end.
    if (end < text.size() && end > start + 1 &&
        (text[end - 1].isHighSurrogate() || (text[end - 1] == u'\r' && text[end] == u'\n')))
        --end;
    return end;
}

} // namespace

frmwholetext::frmwholetext(const QString& title, QString wholeText, QWidget* parent)
    : platform::Form(parent), title(title), text(std::move(wholeText))
{
    setObjectName(QStringLiteral("frmwholetext"));
    setWindowTitle(QStringLiteral("%1: the whole text").arg(title));
    setFont(platform::sansFont(8));
    setInnerSizeTwips(9600, 5940);

    // An empty text still gets one page, starting at 0, because showPage's clamp and pageText's
    // lookup need at least one entry. With no pair at a break, 45,000 characters give the starts
    // 0, 20,000 and 40,000.
    for (qsizetype start = 0; start < text.size() || pageStarts.empty(); start = nextPageStart(text, start))
        pageStarts.push_back(start);

    lblPlace = new QLabel(this);
    lblPlace->setObjectName(QStringLiteral("lblPlace"));
    placeTwips(lblPlace, 120, 120, 9360, 255);
    txtWhole = new QPlainTextEdit(this);
    txtWhole->setObjectName(QStringLiteral("txtWhole"));
    txtWhole->setAccessibleName(QStringLiteral("%1, one page").arg(title));
    txtWhole->setReadOnly(true);
    txtWhole->setTabChangesFocus(true);
    placeTwips(txtWhole, 120, 480, 9360, 4800);

    auto button = [this](const char* name, const char* caption, int left) {
        auto* created = new QPushButton(QString::fromLatin1(caption), this);
        created->setObjectName(QString::fromLatin1(name));
        created->setAutoDefault(false);
        placeTwips(created, left, 5400, 1215, 420);
        return created;
    };
    cmdFirst = button("cmdFirst", "&First page", 120);
    cmdPrevious = button("cmdPrevious", "&Previous", 1455);
    cmdNext = button("cmdNext", "&Next", 2790);
    cmdLast = button("cmdLast", "&Last page", 4125);
    cmdCopy = button("cmdCopy", "C&opy all", 5460);
    cmdSave = button("cmdSave", "&Save as...", 6795);
    cmdClose = button("cmdClose", "&Close", 8265);
    connect(cmdFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { showPage(page - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(page + 1); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(cmdCopy, &QPushButton::clicked, this, &frmwholetext::cmdCopy_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmwholetext::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmwholetext::unload);
    setCancelButton(cmdClose);

    // Comes after all the widgets are made, since showPage writes to the label, the box and four
    // of the buttons.
    showPage(0);
    txtWhole->setFocus();
    centerOnScreen();
}

QString frmwholetext::pageText() const
{
    const qsizetype start = pageStarts[static_cast<size_t>(page)];
    // The last page has no following start to stop at, so it runs to the end of the text.
    const qsizetype end = page + 1 < pageCount() ? pageStarts[static_cast<size_t>(page + 1)] : text.size();
    return text.mid(start, end - start);
}

void frmwholetext::showPage(qsizetype number)
{
    // A number out of range lands on the nearest page, so the button handlers can ask for page - 1
    // or page + 1 unchecked.
    page = std::clamp<qsizetype>(number, 0, pageCount() - 1);
    QString lines = pageText();
    // Only the box's copy loses its carriage returns; the label below counts stored characters,
    // where such a line break is two.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtWhole->setPlainText(lines);
    const QLocale locale;
    const qsizetype start = pageStarts[static_cast<size_t>(page)];
    lblPlace->setText(QStringLiteral("Page %1 of %2: characters %3 to %4 of %5")
                          .arg(locale.toString(page + 1), locale.toString(pageCount()),
                               locale.toString(text.isEmpty() ? 0 : start + 1),
                               locale.toString(start + pageText().size()), locale.toString(text.size())));
    cmdFirst->setEnabled(page > 0);
    cmdPrevious->setEnabled(page > 0);
    cmdNext->setEnabled(page + 1 < pageCount());
    cmdLast->setEnabled(page + 1 < pageCount());
}

void frmwholetext::cmdCopy_Click()
{
    QGuiApplication::clipboard()->setText(text);
}

void frmwholetext::cmdSave_Click()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save the whole text"), QDir::current().filePath(title + QStringLiteral(".txt")),
        QStringLiteral("Text files (*.txt);;All files (*)"));
    // The path is empty when the dialog is cancelled. The result of saveTo is not needed here, as
    // it reports a failure itself.
    if (!path.isEmpty())
        saveTo(path);
}

bool frmwholetext::saveTo(const QString& path)
{
    platform::setMousePointer(platform::Hourglass);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure on the
    // way leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // The steps stop at the first failure, and a short write counts as one, so commit is reached
    // only with every byte written.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    platform::setMousePointer(platform::DefaultPointer);
    if (!saved)
        platform::showMessage(QStringLiteral("The text could not be saved in %1: %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
    return saved;
}
