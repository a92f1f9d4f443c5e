/*
 * Drives the Help window with simulated keys and clicks and checks the page, texts and buttons it
 * then shows. A topic's row in the list is the key to the rest: it picks the entry of pageNames
 * that must be the visible frame, and shownPages reports which frames are really showing. Most
 * cases start from openHelp, which returns only once the window is active, while one goes through
 * the menu as a user would. The _data functions supply rows to the cases of the same name, and
 * cases share no window, because cleanup closes them in between.
 */
#include "tst_shell.h"

#include "app/faide.h"
#include "app/helptexts.h"
#include "fixture.h"
#include "shellwindows.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>

namespace {

// Indexed by topic row, so the order must follow the list: row 4 is Frame6, not Frame5, because
// the names skip Frame3. A topic added or moved needs the same change here, or the cases that use
// pageNames[row] compare with the wrong page.
const QStringList pageNames = {"Frame1", "Frame2", "Frame4", "Frame5", "Frame6", "Frame7", "Frame8"};

// The pages on screen, by name; one name when all is well.
QString shownPages(const faide* help)
{
    // isVisible() also needs every ancestor visible, so a hidden Help window gives an empty
    // string. Two pages showing at once give "Frame1 Frame2", so a comparison with one name also
    // proves that the other pages are hidden.
    QStringList shown;
    for (const QString& name : pageNames)
        if (control<QFrame>(help, name)->isVisible())
            shown << name;
    return shown.join(' ');
}

QListWidget* topics(const faide* help)
{
    return control<QListWidget>(help, "List1");
}

// A Help window over a main window, shown and active, as the menu leaves it.
faide* openHelp()
{
    debut* window = openMainWindow();
    auto* help = new faide(window);
    help->show();
    // A tool window counts as active as soon as its owner is; wait for its own activation.
    if (!QTest::qWaitFor([help] { return QApplication::activeWindow() == help; }))
        qFatal("the Help window did not become active");
    return help;
}

// The row must exist, since item() gives null for one out of range. The click goes to the viewport
// because visualItemRect() is in viewport coordinates and an item view takes its mouse events
// there.
void clickTopic(faide* help, int row)
{
    QListWidget* list = topics(help);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// The expected texts hold long runs of spaces that are compared exactly; a count can be checked in
// the source where the run itself could not.
QString blanks(int count)
{
    return QString(count, ' ');
}

} // namespace

// Qt Test calls this after each case and each data row, even a failed one. A failed check returns
// from its case at once, so closing windows at the end of the cases would leave some open for the
// next.
void HelpTest::cleanup()
{
    closeAllWindows();
}

// The second round is the real test: the first closes Help with row 4 selected, so a selection
// that was kept would read "Buttons Frame6" the next time instead of the first topic.
void HelpTest::opensOnTheFirstTopicEveryTime()
{
    debut* window = openMainWindow();
    for (int round = 0; round < 2; ++round) {
        QString seen;
        // Set up before the menu click, because that click brings the window up and this callback
        // has to work in it. It fills seen by reference; the comparison waits until clickMenuItem
        // has returned.
        whenShown<faide>([&seen](faide* help) {
            VORN_TRY_VERIFY(help->isActiveWindow());
            QListWidget* list = topics(help);
            // Taken before the click on row 4, so it records how the window opened. Topic, page
            // and focus go into one string so that a single comparison covers them and a failure
            // shows all three.
            seen =
                list->currentItem()->text() + " " + shownPages(help) + (list->hasFocus() ? " focused" : "");
            clickTopic(help, 4);
            QTest::mouseClick(control<QPushButton>(help, "Command1"), Qt::LeftButton);
        });
        clickMenuItem(window, "help", "about");
        QCOMPARE(seen, QString("About Vorn 1.0 Frame1 focused"));
        QVERIFY(visibleWindows<faide>().isEmpty());
    }
}

void HelpTest::pageFollowsTheArrowKeys()
{
    faide* help = openHelp();
    QListWidget* list = topics(help);
    QCOMPARE(shownPages(help), QString("Frame1"));
    // Starts at 1 because row 0 was checked on opening, and ends on row 6, Frame8. The row and the
    // page are compared separately, which tells a key that did not move the list from a page that
    // did not follow it.
    for (int row = 1; row < pageNames.size(); ++row) {
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), row);
        QCOMPARE(shownPages(help), pageNames[row]);
    }
    // Down on the last row has nowhere to go: the page must stay, not wrap round to Frame1.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(shownPages(help), QString("Frame8"));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(shownPages(help), QString("Frame7"));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(shownPages(help), QString("Frame1"));
}

// B also begins Buttons and R also begins Reports. The search runs down from row 0, so the nearer
// topic is expected: Balance at row 1 before Buttons at row 4, Recipes at row 2 before Reports at
// row 6.
void HelpTest::pageFollowsFirstLetters_data()
{
    QTest::addColumn<Qt::Key>("letter");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");
    QTest::newRow("B") << Qt::Key_B << "Balance"
                       << "Frame2";
    QTest::newRow("R") << Qt::Key_R << "Recipes"
                       << "Frame4";
    QTest::newRow("P") << Qt::Key_P << "Purchase"
                       << "Frame5";
    QTest::newRow("W") << Qt::Key_W << "Week's menu"
                       << "Frame7";
}

void HelpTest::pageFollowsFirstLetters()
{
    QFETCH(Qt::Key, letter);
    QFETCH(QString, topic);
    QFETCH(QString, page);
    // A new window for each letter puts the search back at row 0 and keeps quickly typed letters
    // from joining into one search word, as "BR" would.
    faide* help = openHelp();
    QTest::keyClick(topics(help), letter);
    QCOMPARE(topics(help)->currentItem()->text(), topic);
    QCOMPARE(shownPages(help), page);
}

// Row 0 is left out because it is already selected on opening, so a click on it would prove
// nothing; the case clicks it at the end, coming from another row.
void HelpTest::pageFollowsClicks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("topic");
    QTest::newRow("Reports") << 6 << "Reports";
    QTest::newRow("Week's menu") << 5 << "Week's menu";
    QTest::newRow("Buttons") << 4 << "Buttons";
    QTest::newRow("Purchase") << 3 << "Purchase";
    QTest::newRow("Recipes") << 2 << "Recipes";
    QTest::newRow("Balance") << 1 << "Balance";
}

void HelpTest::pageFollowsClicks()
{
    QFETCH(int, row);
    QFETCH(QString, topic);
    faide* help = openHelp();
    clickTopic(help, row);
    QCOMPARE(topics(help)->currentItem()->text(), topic);
    QCOMPARE(shownPages(help), pageNames[row]);
    clickTopic(help, 0);
    QCOMPARE(shownPages(help), QString("Frame1"));
}

void HelpTest::becomingActiveSelectsTheFirstTopic()
{
    faide* help = openHelp();
    clickTopic(help, 4);
    QCOMPARE(shownPages(help), QString("Frame6"));
    // A separate top-level window takes the activation away from Help. It lives on the stack, so
    // it goes when the case ends, even on a failed check.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // Losing the activation must not change the page. Without this check, a window that reset
    // itself on being left would pass the rest of the case too.
    QCOMPARE(shownPages(help), QString("Frame6"));

    help->activateWindow();
    QVERIFY(QTest::qWaitFor([help] { return QApplication::activeWindow() == help; }));
    QCOMPARE(topics(help)->currentRow(), 0);
    QCOMPARE(shownPages(help), QString("Frame1"));
    QVERIFY(topics(help)->hasFocus());
}

void HelpTest::indexTabChangesNothing()
{
    faide* help = openHelp();
    // Row 3 rather than the first topic, so that a tab click that reset the selection would show
    // as Frame1 instead of Frame5.
    clickTopic(help, 3);
    auto* tabs = control<QTabBar>(control<QWidget>(help, "SSTab1"), QString());
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QString("Index"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCOMPARE(shownPages(help), QString("Frame5"));
    QVERIFY(topics(help)->isVisible());
    QCOMPARE(topics(help)->count(), 7);
}

void HelpTest::picturedButtonsReactToNothing()
{
    faide* help = openHelp();
    // The buttons are on the page of row 4, so it must be selected before isVisible() can hold for
    // them.
    clickTopic(help, 4);
    // Paired by index with captions: Command2 is "Add" and Command6 is "Close".
    const QStringList names = {"Command2", "Command3", "Command4", "Command5", "Command6"};
    const QStringList captions = {"Add", "Delete", "Refresh", "Update", "Close"};
    for (int i = 0; i < names.size(); ++i) {
        auto* button = control<QPushButton>(help, names[i]);
        QCOMPARE(button->text(), captions[i]);
        QVERIFY(button->isVisible());
        QVERIFY(!button->isEnabled());
        QVERIFY(button->font().bold());
        QSignalSpy clicks(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks.size(), 0);
    }
    // One of the buttons is captioned "Close", so the window still being there is part of the
    // result.
    QVERIFY(help->isVisible());
    QCOMPARE(shownPages(help), QString("Frame6"));
}

// Whole label texts, compared character for character: spelling, double spaces and the length of
// each blank run all count. A change to a label's wording needs the same change here.
void HelpTest::pageTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("heading 0") << "Label5"
                               << "VORN 1.0";
    QTest::newRow("heading 1") << "Label1"
                               << "BALANCE";
    QTest::newRow("heading 2") << "Label9"
                               << "RECIPES";
    QTest::newRow("heading 3") << "Label7"
                               << "PURCHASE";
    QTest::newRow("heading 4") << "Label11"
                               << "BUTTONS";
    QTest::newRow("heading 5") << "Label17"
                               << "WEEK'S MENU";
    QTest::newRow("heading 6") << "Label19"
                               << "REPORTS";
    QTest::newRow("balance")
        << "Label2"
        << "In this section , you will be able to write your budgetary balance ." + blanks(261) +
               "For example, if you decide to write your expenses or your profits, write "
               "these informations in the BALANCE section ." +
               blanks(186) + "This section is like a balance sheet and a personal journal." + blanks(186) +
               "Balance is the running total in the stored order of the rows: the debits minus the "
               "credits of the row and of every row above it. An amount in Debit raises it and one in "
               "Credit lowers it, so a salary written in Credit gives a negative balance.";
    QTest::newRow("recipes")
        << "Label8"
        << "In this section, you will be able to write your favourite recipes." + blanks(158) +
               "With RECIPES , you can also see the list of your recipes by pressing on the "
               "\"LIST\" section." +
               blanks(228) + "The fonctions of other buttons were described in the BUTTONS help section." +
               "\n\nCost (Ctrl+K): a teaspoon is 5 ml, a tablespoon 15 ml, a cup 250 ml (tsp, tbsp, cup; "
               "TL, EL, Tasse; c. à c., c. à s., tasse); a pinch or a dash is listed, not costed.";
    QTest::newRow("buttons")
        << "Label10"
        << "With Vorn 1.0  you can add, delete, refresh, update informations. But, before to "
           "do these operations , you must know the functions of these buttons :";
    QTest::newRow("add") << "Label12"
                         << "This button permits to add a record on your record list.";
    QTest::newRow("delete") << "Label13"
                            << "This button permits to delete a record on your record list.";
    QTest::newRow("refresh") << "Label14"
                             << "This button permits to refresh your record list.";
    QTest::newRow("update")
        << "Label15"
        << "This button permits to save your record. Do not forget to click on this button for "
           "save your record after all modifications.";
    QTest::newRow("close") << "Label16"
                           << "This button permits to close the current application (window) .";
}

void HelpTest::pageTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // No topic is clicked: text() reads a label on a hidden page just as well, so the first topic
    // can stay selected for every row.
    faide* help = openHelp();
    QCOMPARE(control<QLabel>(help, name)->text(), text);
}

// Each word is a fragment that must occur somewhere in the label, with the same case; the rest of
// the text is free to change.
void HelpTest::newTopicsNameWhatTheyExplain_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("week's menu") << 5 << "Label18"
                                 << QStringList{"Factor",
                                                "Ctrl+M",
                                                "Bought",
                                                "To purchase...",
                                                "clears their ticks",
                                                "Print, Copy and Export as CSV...",
                                                "Priced per..."};
    QTest::newRow("reports") << 6 << "Label20"
                             << QStringList{"Spending by month",
                                            "Spending by category",
                                            "Price history",
                                            "Balance over time",
                                            "exact figures",
                                            "Save picture...",
                                            "Export figures...",
                                            "Print...",
                                            "Copy",
                                            "01.12.2026",
                                            "vorn --report"};
}

// The topics of the week's menu and the reports: their main words, every line of them on the page.
void HelpTest::newTopicsNameWhatTheyExplain()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    faide* help = openHelp();
    // The page has to be showing before the label can be visible and its size measured.
    clickTopic(help, row);
    auto* text = control<QLabel>(help, name);
    QVERIFY(text->isVisible());
    for (const QString& word : words)
        QVERIFY2(text->text().contains(word), qPrintable(word));
    QVERIFY(text->wordWrap());
    // heightForWidth() is the height the wrapped text needs at the label's present width. If it
    // exceeds the real height, the last lines are cut off, and the message gives both numbers.
    QVERIFY2(
        text->heightForWidth(text->width()) <= text->height(),
        qPrintable(QString("%1 of %2 pixels").arg(text->heightForWidth(text->width())).arg(text->height())));
    // The parent's rect() and the label's geometry() are both in the parent's coordinates, so they
    // can be compared directly. A label tall enough for its text could still reach past the edge
    // of the page.
    const QRect page = text->parentWidget()->rect();
    QVERIFY(page.contains(text->geometry()));
}

void HelpTest::aboutTextLineByLine()
{
    faide* help = openHelp();
    QCOMPARE(help->windowTitle(), QString("Help about Vorn 1.0"));
    QStringList lines = control<QPlainTextEdit>(help, "Text1")->toPlainText().split('\n');
    QCOMPARE(lines.size(), 12);
    QVERIFY(lines[0].endsWith("like a"));
    // The size check makes sure that words stand before the full stop: a line of only "." and
    // blanks would trim to one character.
    QVERIFY(lines[1].endsWith("." + blanks(109)) && lines[1].trimmed().size() > 3);
    const QStringList described = {
        blanks(1),
        "This program was created in 1999." + blanks(10),
        "(if you want to see now the README file please click on the BUTTON ",
        "-README.TXT-)" + blanks(99),
        blanks(14),
        blanks(11),
        "Vorn 1.0 gives the opportunity to manage a personal balance, the recipes, or ",
        "the budget for purchase." + blanks(52),
        blanks(25),
        "",
    };
    QCOMPARE(lines.mid(2), described);
    // The source text breaks its lines with "\r\n", while toPlainText() gives "\n". Splitting each
    // at its own break leaves lists that can be compared.
    QCOMPARE(helptexts::aboutText().split("\r\n"), lines);

    const QString purchase = control<QLabel>(help, "Label6")->text();
    const QString given =
        "In this section, you can write the purchase that you do during the week - end for do "
        "the meals." +
        blanks(352) + "This section likes an invoice, but it is not a real invoice." + blanks(294);
    QVERIFY(purchase.startsWith(given));
    // The rule by which amounts are read follows the described text.
    QVERIFY(purchase.contains("meals." + blanks(7) + "\n\nAmounts: "));
    QVERIFY(purchase.contains("(1,5 and 1.5 are the same)"));
    // Searched only after the given text, so the word must come from the part that was added to
    // it.
    QVERIFY(purchase.mid(given.size()).contains("projections"));

    auto* readmeButton = control<QPushButton>(help, "Command7");
    QCOMPARE(readmeButton->text(), QString("README.TXT"));
    QCOMPARE(readmeButton->toolTip(), QString("Click here for see the README.txt file"));
    // text() returns the "&" too; it marks C as the button's shortcut letter and is not drawn as a
    // character.
    QCOMPARE(control<QPushButton>(help, "Command1")->text(), QString("&Close Help"));
    QCOMPARE(control<QPushButton>(help, "Command1")->toolTip(), QString("Close help"));
}
