/*
 * Drives the main window through its menus, clock, backups and read-me panel, and compares what it
 * shows with fixed expectations. A menu item that opens a modal window does not return until that
 * window is closed, so the tests register a whenShown callback first, and the callback closes the
 * window. Clock tests put their own time behind the window's real timer and wait for the label to
 * follow. The clock source and the default locale are shared by the whole process, and cleanup()
 * resets both.
 */
#include "tst_shell.h"

#include "app/disclaimer.h"
#include "app/faide.h"
#include "app/frmabout.h"
#include "app/frmsplash.h"
#include "app/readmetext.h"
#include "fixture.h"
#include "platform/twips.h"
#include "shellwindows.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The read-me text as the user reads it, line by line; the lines whose wording is ours are
// checked for their form only (null here).
QStringList describedReadmeLines()
{
    // Marks a line checked for its form only. It must be a null string and not "", which stands
    // for a line that has to be empty; the comparison tells the two apart with isNull().
    const QString null;
    return {
        "VORN 1.0",
        "",
        "WARNING",
        QString(15, '-'),
        null,
        null,
        null,
        "",
        "",
        "Description:",
        QString(17, '-'),
        "Name of the program:\tVorn 1.0",
        "DATE:\t\t\t1999",
        "",
        null,
        null,
        "Vorn 1.0 gives the opportunity to manage personal finance in ",
        "a balance sheet (debit, credit and balance).",
        "You have also with Vorn 1.0 a recipes section and a purchase ",
        "section. ",
        "In the recipes section, you can write your preferred recipes, ",
        "and you can also print a list of your recipes. ",
        "In purchase section you can compute the cost of your recipes easily. ",
        "",
        "INSTALLATION:",
        QString(23, '-'),
        "For installation, please execute these instructions:",
        "",
        null,
        "1- Find the SETUP.EXE file",
        "2- Execute the SETUP.EXE file",
        "3- Follow the installation instructions.",
    };
}

// The size is compared first because the fixed indexes below need all 32 lines. A failed check
// marks the test as failed but leaves only this function, so the caller goes on.
void compareWithDescribedReadme(const QStringList& lines)
{
    const QStringList described = describedReadmeLines();
    QCOMPARE(lines.size(), described.size());
    for (int i = 0; i < lines.size(); ++i) {
        if (!described[i].isNull())
            QCOMPARE(lines[i], described[i]);
        else
            QVERIFY2(!lines[i].trimmed().isEmpty(), qPrintable(QString("line %1 is empty").arg(i + 1)));
    }
    for (int i = 4; i <= 6; ++i)
        QCOMPARE(lines[i], lines[i].toUpper());
    QVERIFY(lines[28].startsWith("0- "));
}

// The centre of a menu title, mapped from the menu bar to the window, because the clicks that use
// it are sent to the window's handle.
QPoint menuTitleInWindow(debut* window, const QString& menuName)
{
    QMenuBar* bar = window->menuBar();
    return bar->mapTo(window, bar->actionGeometry(control<QMenu>(window, menuName)->menuAction()).center());
}

} // namespace

// The tests' clock sources hold a reference to a local variable, so none may stay installed once
// its test has returned.
void MainWindowTest::cleanup()
{
    closeAllWindows();
    debut::setClockSource(nullptr);
    QLocale::setDefault(QLocale::system());
}

// Each menu becomes one string of object names and texts with their & markers, so a changed name,
// caption, order or separator shows up in the comparison.
void MainWindowTest::menuBarIsExactlyTheDescribedOne()
{
    debut* window = openMainWindow();
    QStringList menus;
    for (QAction* title : window->menuBar()->actions()) {
        QMenu* menu = title->menu();
        QVERIFY(menu);
        QStringList items;
        QSet<QChar> keys; // the access keys of the menu's items, each once
        for (QAction* item : menu->actions()) {
            items << (item->isSeparator() ? QString("-") : item->objectName() + " " + item->text());
            const qsizetype marker = item->text().indexOf(u'&');
            if (item->isSeparator())
                continue;
            // An item needs a marker with a character after it; a & at the very end gives no key.
            QVERIFY2(marker >= 0 && marker + 1 < item->text().size(), qPrintable(item->text()));
            // Compared in lower case, since access keys ignore case. The File menu gives i, p, b,
            // u and e: "Ex&port..." has its marker at 2, so its key is p.
            const QChar key = item->text().at(marker + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(menu->title() + ": " + item->text()));
            keys << key;
        }
        menus << menu->objectName() + " " + menu->title() + ": " + items.join(" | ");
    }
    // The two blanks after "R&ecipes" are meant: one ends the item's text, the other belongs to
    // the " | " between items.
    QCOMPARE(menus,
             QStringList({
                 "file &File: import &Import... | export Ex&port... | - | backupnow &Back up now | "
                 "backups Back&ups... | - | exit &Exit",
                 "inventoru &Balance: vorninven Pers&onal Balance",
                 "recipes &Recipes: recettebook R&ecipes  | weekmenu &Week's menu...",
                 "purchase &Purchase: week P&urchase by week",
                 "reports Rep&orts: spendingbymonth Spending by &month | spendingbycategory Spending by "
                 "&category | pricehistory &Price history of a product | balanceovertime &Balance over time",
                 "help &Help: vorn10 &About Vorn 1.0 | about Abo&ut ...",
             }));
}

void MainWindowTest::writesTheDateOnceAndTheTimeEverySecond()
{
    QDateTime now(QDate(2024, 3, 5), QTime(9, 8, 7));
    debut::setClockSource([&now] { return now; });
    // Set before the window opens, because the date is written in the locale of that moment and
    // then stays.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    debut* window = openMainWindow();
    QVERIFY(window->isMaximized());
    QCOMPARE(window->windowTitle(), QString("Vorn 1.0"));
    auto* date = control<QLabel>(window, "Label1");
    auto* time = control<QLabel>(window, "Label2");
    QCOMPARE(date->text(), QString("05.03.24"));
    QCOMPARE(time->text(), QString("09:08:07"));
    QCOMPARE(control<QTimer>(window, "Timer1")->interval(), 1000);

    // The time moves only here, by hand, while the window's own timer runs in real time. However
    // often it fires, the label can show nothing but 09:08:08 until the next step.
    now = now.addSecs(1);
    VORN_TRY_VERIFY(time->text() == "09:08:08");
    // The next tick has to pick up the new locale: the time changes to the American form, while
    // the date keeps its German one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    now = now.addSecs(1);
    VORN_TRY_VERIFY(time->text() == "9:08:09 AM");
    QCOMPARE(date->text(), QString("05.03.24"));
}

void MainWindowTest::clockRunsPastMidnightWhileTheDateStays()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QDateTime now(QDate(2024, 12, 31), QTime(23, 59, 59));
    debut::setClockSource([&now] { return now; });
    debut* window = openMainWindow();
    // Two seconds after 23:59:59, in the next year. The time label has to follow, and the date
    // label still shows the day the window was opened.
    now = QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1));
    auto* time = control<QLabel>(window, "Label2");
    VORN_TRY_VERIFY(time->text() == "12:00:01 AM");
    QCOMPARE(control<QLabel>(window, "Label1")->text(), QString("12/31/24"));
}

void MainWindowTest::clockTicksWhileAModalWindowIsOpen()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QDateTime now(QDate(2024, 3, 5), QTime(10, 0, 0));
    debut::setClockSource([&now] { return now; });
    debut* window = openMainWindow();
    auto* time = control<QLabel>(window, "Label2");
    // The result leaves the callback in a variable and is checked at the end. A failing QVERIFY
    // inside would return from the callback before the click on cmdOK, and the modal window would
    // stay open.
    bool ticked = false;
    whenShown<frmAbout>([&](frmAbout* about) {
        now = now.addSecs(5);
        // Waits inside the modal window's own event loop; five seconds give a timer of one second
        // several chances.
        ticked = QTest::qWaitFor([&] { return time->text() == "10:00:05"; }, 5000);
        QTest::mouseClick(control<QPushButton>(about, "cmdOK"), Qt::LeftButton);
    });
    clickMenuItem(window, "help", "vorn10");
    QVERIFY(ticked);
}

void MainWindowTest::menuTakesNoInputWhileAModalWindowIsOpen()
{
    debut* window = openMainWindow();
    // Input goes to the window's handle so that it takes Qt's way for window events, on which a
    // modal window blocks it. Sent straight to the menu bar widget, it could get past that block.
    QWindow* handle = window->windowHandle();
    auto* fileMenu = control<QMenu>(window, "file");
    const QPoint fileTitle = menuTitleInWindow(window, "file");

    // With no modal window open, the same click drops the menu down.
    QTest::mouseClick(handle, Qt::LeftButton, {}, fileTitle);
    VORN_TRY_VERIFY(fileMenu->isVisible());
    QTest::keyClick(fileMenu, Qt::Key_Escape);
    // The window has to be active again before the second part, or the menu might stay shut only
    // for want of focus.
    VORN_TRY_VERIFY(!fileMenu->isVisible() && window->isActiveWindow());

    bool aboutOpen = false;
    // Starts as true, so the test cannot pass if the callback never runs.
    bool menuStayedUp = true;
    whenShown<frmAbout>([&](frmAbout* about) {
        aboutOpen = true;
        QTest::mouseClick(handle, Qt::LeftButton, {}, fileTitle);
        QTest::keyClick(handle, Qt::Key_F, Qt::AltModifier);
        // Counts as a failure too if some other popup opened, or if the click or Alt+F closed the
        // About window.
        menuStayedUp = fileMenu->isVisible() || QApplication::activePopupWidget() || !about->isVisible();
        QTest::mouseClick(control<QPushButton>(about, "cmdOK"), Qt::LeftButton);
    });
    clickMenuItem(window, "help", "vorn10");
    // The menu handler returns only once the window it opened is closed.
    QVERIFY(aboutOpen);
    QVERIFY(visibleWindows<frmAbout>().isEmpty());
    QVERIFY(!menuStayedUp);
}

// "window" is the class name as the meta-object gives it, so renaming a class means changing its
// row here.
void MainWindowTest::menuItemsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("About Vorn 1.0") << "help"
                                    << "vorn10"
                                    << "frmAbout"
                                    << "About Vorn 1.0";
    QTest::newRow("About ...") << "help"
                               << "about"
                               << "faide"
                               << "Help about Vorn 1.0";
    QTest::newRow("Backups...") << "file"
                                << "backups"
                                << "frmbackups"
                                << "Backups";
}

void MainWindowTest::menuItemsOpenTheirWindows()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    debut* mainWindow = openMainWindow();
    QString opened;
    bool modal = false;
    // Catches whichever form opens and notes its class and caption. If none opens, "opened" stays
    // empty and the comparison fails. The form has to be closed here for clickMenuItem to return.
    whenShown<platform::Form>([&](platform::Form* form) {
        opened = form->metaObject()->className() + QString(" ") + form->windowTitle();
        // Being modal is not enough: the form must also belong to this main window.
        modal = form->isModal() && form->parentWidget() == mainWindow;
        form->close();
    });
    clickMenuItem(mainWindow, menu, item);
    QCOMPARE(opened, window + " " + caption);
    QVERIFY(modal);
    QVERIFY(visibleWindows<platform::Form>().isEmpty());
    QVERIFY(mainWindow->isVisible());
}

// The copy is made at once and named; a second one in the same second gets a name of its own.
void MainWindowTest::backUpNowMakesAManualBackup()
{
    WorkFolder work;
    work.sql("INSERT INTO recipes (\"Recipe Name\") VALUES ('Tarte')");
    MessageLog messages;
    debut* window = openMainWindow();
    clickMenuItem(window, "file", "backupnow");
    // The second click follows at once, so both copies can fall in the same second; two files must
    // still be there afterwards.
    clickMenuItem(window, "file", "backupnow");
    // The folder's name is the full file name with ".backups" added: book.mdb has its copies in
    // book.mdb.backups.
    const QDir folder(work.databasePath() + ".backups");
    const QStringList made = folder.entryList(QDir::Files, QDir::Name);
    QCOMPARE(made.size(), 2);
    QCOMPARE(messages.texts.size(), 2);
    for (qsizetype i = 0; i < made.size(); ++i) {
        QVERIFY2(made[i].contains(" manual"), qPrintable(made[i]));
        // Searched in all messages joined, so the order of the files by name need not be that of
        // the messages. One arg() call fills in both values, so a % sign in a file name is not
        // taken for a place marker.
        QVERIFY2(messages.texts.join('\n').contains(
                     QString("The backup \"%1\" was made in %2.").arg(made[i], folder.path())),
                 qPrintable(messages.texts.join('\n')));
    }
}

void MainWindowTest::readmePanelIsShownAndHiddenTogether()
{
    debut* window = openMainWindow();
    auto* panel = control<QPlainTextEdit>(window, "Text1");
    auto* closeButton = control<QPushButton>(window, "Command7");
    QVERIFY(!panel->isVisible() && !closeButton->isVisible());
    QCOMPARE(closeButton->text(), QString("CLOSE README.TXT"));
    QCOMPARE(closeButton->toolTip(), QString("CLOSE README.TXT"));
    QCOMPARE(closeButton->palette().color(QPalette::Button), platform::colorFromBgr(0x00C0FFFF));

    // The second round shows that the panel can be opened again after its button has closed it.
    for (int round = 0; round < 2; ++round) {
        // This Command7 belongs to the help window and leads to the panel; the main window's
        // button of the same name closes the panel.
        whenShown<faide>(
            [](faide* help) { QTest::mouseClick(control<QPushButton>(help, "Command7"), Qt::LeftButton); });
        clickMenuItem(window, "help", "about");
        QVERIFY(visibleWindows<faide>().isEmpty());
        QVERIFY(panel->isVisible() && closeButton->isVisible());
        QCOMPARE(panel->geometry(), platform::twipsRect(0, 0, 9135, 5055));
        QVERIFY(panel->isReadOnly());
        compareWithDescribedReadme(panel->toPlainText().split('\n'));

        // Showing it again while it is shown changes nothing.
        const QString text = panel->toPlainText();
        window->showReadme();
        QVERIFY(panel->isVisible() && closeButton->isVisible());
        QCOMPARE(panel->toPlainText(), text);

        QTest::mouseClick(closeButton, Qt::LeftButton);
        QVERIFY(!panel->isVisible() && !closeButton->isVisible());
    }
}

void MainWindowTest::readmeTextLineByLine()
{
    debut* window = openMainWindow();
    auto* panel = control<QPlainTextEdit>(window, "Text1");
    // The panel holds its text from the moment the window opens, before anyone has asked to see
    // it.
    compareWithDescribedReadme(panel->toPlainText().split('\n'));
    // Lines end with carriage return and line feed, as the panel was given them.
    QCOMPARE(readmeText().split("\r\n"), panel->toPlainText().split('\n'));
    QCOMPARE(panel->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(panel->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(panel->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void MainWindowTest::disclaimersSayTheSame()
{
    // Made before the main window and deleted by hand at the end. None of the windows compared
    // with the main one needs to be shown: their labels are read as constructed.
    auto* splash = new frmSplash;
    debut* window = openMainWindow();
    faide help(window);
    frmAbout about(window);
    const QString splashText = control<QLabel>(splash, "lblWarning")->text();
    // Without this, labels that were all empty would count as saying the same.
    QVERIFY(splashText.size() > 40);
    QCOMPARE(control<QLabel>(&help, "lblWarning")->text(), splashText);
    QCOMPARE(control<QLabel>(&about, "lblDisclaimer")->text(), splashText);
    const QStringList readme = control<QPlainTextEdit>(window, "Text1")->toPlainText().split('\n');
    // The read-me breaks the disclaimer into three lines and writes it in capitals. Joined with
    // blanks, they have to give the splash text in capitals, so a break may only fall where that
    // text has a blank.
    QCOMPARE(readme.mid(4, 3).join(' '), splashText.toUpper());
    delete splash;
}

namespace {

// A server that takes connections (the system completes them for a listening socket) and never
// says a word: a client waits for its first answer for as long as it waits.
class SilentServer
{
public:
    // The :: is needed because the member named socket hides the system function.
    SilentServer() : socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Only this computer can connect. The port is left at 0, so the system picks a free one
        // and tests running side by side do not collide.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters: getsockname can tell the chosen port only after bind, and it writes
        // it back into the same address.
        if (socket < 0 || bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(socket, 8) != 0 ||
            getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no listening socket");
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(socket); }
    // A copy would close the same descriptor a second time.
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    QString address() const { return QStringLiteral("postgresql://cook@127.0.0.1:%1/vorn").arg(port); }
    // Someone has connected and waits.
    bool called() const
    {
        // A timeout of 0 makes poll return at once. A listening socket is readable while a
        // connection waits to be accepted, and nothing here accepts one.
        pollfd waiting{socket, POLLIN, 0};
        return poll(&waiting, 1, 0) == 1;
    }

private:
    int socket;
    int port = 0;
};

} // namespace

// On a server book the main window asks who else is in on a thread of its own: a server that never
// answers holds up neither the clock nor the menu, and closing the window does not wait for it.
void MainWindowTest::staysUsableWhileTheServerDoesNotAnswer()
{
    const SilentServer server;
    const ChosenDatabaseFile chosen(server.address());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QDateTime now(QDate(2024, 3, 5), QTime(10, 0, 0));
    debut::setClockSource([&now] { return now; });
    // A QPointer turns null when the window is destroyed, which the last line checks.
    QPointer<debut> window = openMainWindow();
    // The rest means something only once the window's request has reached the server and hangs
    // there.
    VORN_TRY_VERIFY(server.called());
    now = now.addSecs(5);
    VORN_TRY_VERIFY(control<QLabel>(window, "Label2")->text() == "10:00:05");
    auto* menu = control<QMenu>(window, "help");
    QTest::mouseClick(window->menuBar(), Qt::LeftButton, {},
                      window->menuBar()->actionGeometry(menu->menuAction()).center());
    VORN_TRY_VERIFY(menu->isVisible());
    menu->close();
    // Without an answer nothing is known about other computers, so the label must stay hidden.
    QVERIFY(!control<QLabel>(window, "lblOtherComputers")->isVisible());
    // The connection is still waiting at this point. A destructor that waited for the thread would
    // hold up the test here, since the server never answers.
    delete window.data();
    QVERIFY(window.isNull());
}
