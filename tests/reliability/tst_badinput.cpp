// What a user may type, however odd, reaches the file through the windows' own boxes and comes
// back exactly: every Unicode plane, quotes and SQL-looking text, and a million characters where
// a box has no limit.
#include "fixture.h"
#include "purchases/frmproduct.h"
#include "recipes/frmrecipes.h"
#include "testrunner.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A text of the given length mixing every plane, quotes and SQL.
QString oddText(int length)
{
    QString pieces = QStringLiteral("'; DROP TABLE product; -- \"q\" [b] %1 ?1 :a ");
    for (char32_t plane = 0; plane <= 16; ++plane) {
        const char32_t scalar = plane * 0x10000 + 0x41 + plane;
        pieces += QString::fromUcs4(&scalar, 1);
    }
    QString text;
    while (text.size() < length)
        text += pieces;
    text.truncate(length);
    if (text.size() > 0 && text.back().isHighSurrogate())
        text.chop(1); // never half a character
    return text;
}

// Fills each box with odd text that fits its limit (a million characters where it has none).
QStringList fillBoxes(QWidget& window, int count)
{
    QStringList typed;
    for (int i = 0; i < count; ++i) {
        QWidget* box = window.findChild<QWidget*>(QStringLiteral("txtFields(%1)").arg(i));
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            // A one-line box without a limit of its own holds what a user may sensibly type.
            const int limit = std::min(line->maxLength(), 5000);
            typed << oddText(limit);
            line->setText(typed.last());
        } else if (auto* lines = qobject_cast<QPlainTextEdit*>(box)) {
            typed << oddText(box->objectName() == QLatin1String("txtFields(3)") ? 240 : 1000000);
            lines->setPlainText(typed.last());
        } else {
            typed << QString();
        }
    }
    return typed;
}

QStringList boxTexts(QWidget& window, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QWidget* box = window.findChild<QWidget*>(QStringLiteral("txtFields(%1)").arg(i));
        if (auto* line = qobject_cast<QLineEdit*>(box))
            texts << line->text();
        else if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
            texts << lines->toPlainText();
        else
            texts << QString();
    }
    return texts;
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recipeKeepsWhatWasTyped();
    void purchaseKeepsWhatWasTyped();
};

void TestBadInput::recipeKeepsWhatWasTyped()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('r')"));
    MessageLog messages;
    QStringList typed;
    {
        frmrecipes window;
        window.show();
        typed = fillBoxes(window, 5);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdUpdate")), Qt::LeftButton);
        window.unload();
    }
    QCOMPARE(typed[4].size(), 1000000); // UTF-16 units: a character of the upper planes takes two
    frmrecipes window;
    // A line of a million characters is shown in part, its beginning; the file keeps it whole.
    const QStringList shown = boxTexts(window, 5);
    QVERIFY(shown.mid(0, 4) == typed.mid(0, 4));
    QVERIFY(shown[4].size() >= 9000 && typed[4].startsWith(shown[4]));
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    QCOMPARE(
        work.sql(QStringLiteral("SELECT length(Instructions), Instructions = ? FROM recipes"), {typed[4]}),
        QStringList{QString::number(typed[4].toUcs4().size()) + QStringLiteral("|1")});
}

void TestBadInput::purchaseKeepsWhatWasTyped()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('p')"));
    MessageLog messages;
    QStringList typed;
    {
        frmproduct window;
        window.show();
        typed = fillBoxes(window, 10);
        typed[7] = QString(); // the total box is the program's: no total follows from such a price
        window.unload();      // the close box stores the heading and the product as they are
    }
    frmproduct window;
    const QStringList shown = boxTexts(window, 10);
    for (int i = 0; i < 10; ++i)
        QVERIFY2(shown[i] == typed[i], qPrintable(QStringLiteral("txtFields(%1) differs").arg(i)));
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
}

int main(int argc, char** argv)
{
    return runTests<TestBadInput>(argc, argv);
}

#include "tst_badinput.moc"
