/*
 * Builds the main window and routes each menu choice to a handler that opens another window or
 * starts a backup. The constructor creates the menus and the controls first, then sizes the window
 * and calls Form_Load, which fills the bar and starts the clock. From then on events drive it: the
 * timer rewrites the time, a resize moves the bar, and on a server book a presence watcher reports
 * other computers to showOtherComputers. Handlers pass on databaseFile::name() as it is at the
 * moment of the click. The read-me panel and its close button are shown and hidden as a pair.
 */
#include "app/debut.h"

#include "app/faide.h"
#include "app/frmabout.h"
#include "app/readmetext.h"
#include "backup/frmbackups.h"
#include "balance/balancerun.h"
#include "balance/frmbalance.h"
#include "binding/snapshotwork.h"
#include "data/database.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "data/presencewatch.h"
#include "data/serverconnection.h"
#include "data/snapshot.h"
#include "exchange/frmexport.h"
#include "exchange/frmimport.h"
#include "menu/frmmenu.h"
#include "platform/clocktext.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/twips.h"
#include "purchases/frmproduct.h"
#include "recipes/frmrecipes.h"
#include "reports/frmreports.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <vector>

using platform::colorFromBgr;
using platform::placeTwips;

namespace {

// One clock source is shared by the whole program, made on first use. It starts as an empty
// function, which now() takes to mean the system clock.
debut::ClockSource& clockSource()
{
    static debut::ClockSource source;
    return source;
}

QDateTime now()
{
    // The first call tests whether a source is set. In the second, the first pair of parentheses
    // fetches the source and the next one runs it.
    return clockSource() ? clockSource()() : QDateTime::currentDateTime();
}

// In twips, like the two limits below. It matches the height of the labels and the button in the
// bar, so changing one means changing the others.
constexpr int bottomBarHeight = 375;
// The other computers' names sit between the read-me button's right edge and the clock.
constexpr int otherComputersLeft = 1680 + 2535 + 120;
// With these figures the names run from 4335 to 7920, a width of 3585 twips. The terms repeat the
// positions given to Command7 and Label2 in buildControls and must follow them.
constexpr int otherComputersRight = 8040 - 120;

} // namespace

// Set the source before a window is constructed if its date must come from it: the date is read
// once in Form_Load, while the time follows at the next tick. An empty function brings back the
// system clock.
void debut::setClockSource(ClockSource source)
{
    clockSource() = std::move(source);
}

// The order of calls matters. The menus must exist before the menu bar's height is asked for, and
// the controls before a resize event or Form_Load uses them, since neither checks for null.
debut::debut(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("debut"));
    setWindowTitle(QStringLiteral("Vorn 1.0"));
    // Closing deletes the object, so it has to be created with new and not be touched after it is
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::sansFont(8.25));
    buildMenu();
    buildControls();
    // The design size, for when the user restores the window from maximised.
    resize(platform::twipsToPixels(9090), platform::twipsToPixels(5385) + menuBar()->sizeHint().height());
    setWindowState(Qt::WindowMaximized);
    Form_Load();
}

void debut::buildMenu()
{
    // One menu entry. The handler is a pointer to a member function without arguments, so a new
    // entry needs a row in the table and a method of that form.
    struct Item
    {
        const char* name;
        const char* caption;
        void (debut::*handler)();
    };
    struct Menu
    {
        const char* name;
        const char* caption;
        std::vector<Item> items;
    };
    const std::vector<Menu> menus = {
        // Exit last, after a separator, as desktop programs have it; an item without a name is a
        // separator.
        {"file",
         "&File",
         {{"import", "&Import...", &debut::import_Click},
          {"export", "Ex&port...", &debut::export_Click},
          {nullptr, nullptr, nullptr},
          {"backupnow", "&Back up now", &debut::backupnow_Click},
          {"backups", "Back&ups...", &debut::backups_Click},
          {nullptr, nullptr, nullptr},
          {"exit", "&Exit", &debut::exit_Click}}},
        {"inventoru", "&Balance", {{"vorninven", "Pers&onal Balance", &debut::vorninven_Click}}},
        {"recipes",
         "&Recipes",
         {{"recettebook", "R&ecipes ", &debut::recettebook_Click},
          {"weekmenu", "&Week's menu...", &debut::weekmenu_Click}}},
        {"purchase", "&Purchase", {{"week", "P&urchase by week", &debut::week_Click}}},
        // Alt+O: F, B, R, P and H are taken.
        {"reports",
         "Rep&orts",
         {{"spendingbymonth", "Spending by &month", &debut::spendingbymonth_Click},
          {"spendingbycategory", "Spending by &category", &debut::spendingbycategory_Click},
          {"pricehistory", "&Price history of a product", &debut::pricehistory_Click},
          {"balanceovertime", "&Balance over time", &debut::balanceovertime_Click}}},
        {"help",
         "&Help",
         {{"vorn10", "&About Vorn 1.0", &debut::vorn10_Click}, {"about", "Abo&ut ...", &debut::about_Click}}},
    };
    for (const Menu& menu : menus) {
        QMenu* popup = menuBar()->addMenu(QString::fromLatin1(menu.caption));
        popup->setObjectName(QString::fromLatin1(menu.name));
        for (const Item& item : menu.items) {
            // The separator test comes first because a separator row has no caption and no handler
            // to connect.
            if (!item.name) {
                popup->addSeparator();
                continue;
            }
            QAction* action = popup->addAction(QString::fromLatin1(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            // The triggered signal carries a checked flag. Qt drops it, as the handlers take no
            // argument.
            connect(action, &QAction::triggered, this, item.handler);
        }
    }
}

void debut::buildControls()
{
    // Everything below the menu bar is a child of this widget, so the positions of Text1 and
    // Picture1 count from its top-left corner.
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    platform::setBackground(client, 0x00808080);
    setCentralWidget(client);

    Text1 = new QPlainTextEdit(client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Read-me text"));
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The palette is copied, changed and set again, because palette() gives no way to change the
    // widget's own in place.
    QPalette white = Text1->palette();
    white.setColor(QPalette::Base, Qt::white);
    Text1->setPalette(white);
    Text1->setPlainText(readmeText());
    placeTwips(Text1, 0, 0, 9135, 5055);
    Text1->hide();

    auto* bar = new QFrame(client);
    bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Button);
    // The frame calls above need the QFrame pointer; the member is a plain QWidget and serves for
    // placing and as parent.
    Picture1 = bar;
    Picture1->setObjectName(QStringLiteral("Picture1"));

    Label1 = new QLabel(Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A label that shows a value keeps it as its accessible name; what the value is goes into the
    // description.
    Label1->setAccessibleDescription(QStringLiteral("Date"));
    Label1->setFont(platform::sansFont(9.75));
    placeTwips(Label1, 120, 0, 1215, 375);

    Label2 = new QLabel(Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAccessibleDescription(QStringLiteral("Time"));
    Label2->setFont(platform::sansFont(9.75));
    placeTwips(Label2, 8040, 0, 1215, 375);

    Command7 = new QPushButton(QStringLiteral("CLOSE README.TXT"), Picture1);
    Command7->setObjectName(QStringLiteral("Command7"));
    Command7->setToolTip(QStringLiteral("CLOSE README.TXT"));
    QPalette yellow = Command7->palette();
    // Read as blue, green, red, the number has C0 for blue and FF for the other two, which gives a
    // pale yellow.
    yellow.setColor(QPalette::Button, colorFromBgr(0x00C0FFFF));
    Command7->setPalette(yellow);
    placeTwips(Command7, 1680, 0, 2535, 375);
    Command7->hide();
    connect(Command7, &QPushButton::clicked, this, &debut::Command7_Click);

    lblOtherComputers = new QLabel(Picture1);
    lblOtherComputers->setObjectName(QStringLiteral("lblOtherComputers"));
    lblOtherComputers->setAccessibleDescription(QStringLiteral("Other computers that have the book open"));
    placeTwips(lblOtherComputers, otherComputersLeft, 0, otherComputersRight - otherComputersLeft,
               bottomBarHeight);
    lblOtherComputers->hide();

    // The timer is only connected here. It starts in Form_Load, once the labels have their first
    // text.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &debut::Timer1_Timer);
    placeBottomBar();
}

// The bar belongs to no layout, so it has to be placed again by hand whenever the window changes
// size.
void debut::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeBottomBar();
}

void debut::placeBottomBar()
{
    // Docked to the bottom edge over the full width; the read-me panel keeps its own size.
    const int height = platform::twipsToPixels(bottomBarHeight);
    // With a client area 700 pixels high and a bar of 25, the bar's top lies at 675.
    Picture1->setGeometry(0, client->height() - height, client->width(), height);
    // The bar and the read-me panel are siblings and may overlap in a low window. Raising the bar
    // keeps the panel's close button in reach.
    Picture1->raise();
}

namespace {

// The bar's labels keep their place and grow when the regional form is wider than their box.
void setBarText(QLabel* label, const QString& text)
{
    // The text goes in before the size is asked for, since the size hint depends on it. With a box
    // of 81 pixels and a hint of 95 the label becomes 95 wide; a later, shorter text takes it back
    // to 81.
    label->setText(text);
    const int width = std::max(platform::twipsToPixels(1215), label->sizeHint().width());
    label->resize(width, label->height());
}

} // namespace

void debut::Form_Load()
{
    // A single reading serves both labels, so the date and the time cannot fall on different sides
    // of midnight.
    const QDateTime current = now();
    setBarText(Label1, platform::shortDateText(current.date()));
    // The interval is in milliseconds: one tick a second.
    Timer1->start(1000);
    setBarText(Label2, platform::longTimeText(current.time()));
    if (isServerAddress(databaseFile::name())) {
        // The window is the watcher's parent and deletes it. The watcher comes after buildControls
        // because its signal writes to lblOtherComputers.
        presence = new PresenceWatch(databaseFile::name(), this);
        connect(presence, &PresenceWatch::computersChanged, this, &debut::showOtherComputers);
    }
}

void debut::showOtherComputers(const QStringList& computers)
{
    // An empty list means nobody else is there. The text, accessible name and tool tip are emptied
    // too, so that no old name remains behind the hidden label.
    if (computers.isEmpty()) {
        lblOtherComputers->hide();
        lblOtherComputers->clear();
        lblOtherComputers->setAccessibleName(QString());
        lblOtherComputers->setToolTip(QString());
        return;
    }
    // Cut to its place when the names are many or long; the tool tip has them all.
    const QString text = QStringLiteral("Also open on: %1").arg(computers.join(QStringLiteral(", ")));
    lblOtherComputers->setText(
        lblOtherComputers->fontMetrics().elidedText(text, Qt::ElideRight, lblOtherComputers->width()));
    // The accessible name takes the uncut text, so a screen reader gets the names that the label
    // had to cut.
    lblOtherComputers->setAccessibleName(text);
    lblOtherComputers->setToolTip(QStringLiteral("Also open on:\n%1").arg(computers.join(u'\n')));
    lblOtherComputers->show();
}

void debut::Timer1_Timer()
{
    setBarText(Label2, platform::longTimeText(now().time()));
}

void debut::showReadme()
{
    Text1->setVisible(true);
    Command7->setVisible(true);
}

void debut::Command7_Click()
{
    Text1->setVisible(false);
    Command7->setVisible(false);
}

void debut::exit_Click()
{
    // Every other window is modal, so this is the only one open: the program ends here.
    QCoreApplication::quit();
}

// Both outcomes end in a message: the file's name and folder when a backup was taken, otherwise
// the reason in the result.
void debut::backupnow_Click()
{
    const SnapshotResult result = takeSnapshotWithProgress(this, databaseFile::name(), SnapshotKind::Manual);
    platform::showMessage(result.taken()
                              ? QStringLiteral("The backup \"%1\" was made in %2.")
                                    .arg(QFileInfo(result.path).fileName(),
                                         QDir::toNativeSeparators(QFileInfo(result.path).absolutePath()))
                              : result.reason);
}

// Here and in the handlers below the window is a local object, destroyed when the handler returns.
// Nothing may keep a pointer to it.
void debut::backups_Click()
{
    frmbackups window(databaseFile::name(), this);
    window.showModal();
}

void debut::export_Click()
{
    frmexport window(databaseFile::name(), QString(), this);
    window.showModal();
}

void debut::import_Click()
{
    frmimport window(databaseFile::name(), QString(), this);
    window.showModal();
}

void debut::vorninven_Click()
{
    frmbalance window(this);
    window.showModal();
}

void debut::recettebook_Click()
{
    frmrecipes window(this);
    window.showModal();
}

void debut::weekmenu_Click()
{
    // The try block covers the constructor as well as the showing. On an error the window is
    // already destroyed when the message appears.
    try {
        frmmenu window(this);
        window.showModal();
    } catch (const DataError& error) {
        platform::showMessage(QStringLiteral("The week's menu could not be opened: %1").arg(error.text));
    }
}

void debut::week_Click()
{
    frmproduct window(this);
    window.showModal();
}

void debut::spendingbymonth_Click()
{
    openReports(reports::frmreports::SpendingByMonth);
}

void debut::spendingbycategory_Click()
{
    openReports(reports::frmreports::SpendingByCategory);
}

void debut::pricehistory_Click()
{
    openReports(reports::frmreports::PriceHistory);
}

void debut::balanceovertime_Click()
{
    openReports(reports::frmreports::BalanceOverTime);
}

// The report travels as an int because debut.h does not know the enum of frmreports. The cast back
// relies on callers passing one of its values, as the four handlers above do.
void debut::openReports(int report)
{
    // The balance report offers the balance window's Generate Balance, on the same file.
    reports::frmreports::setBalanceGenerator([](QWidget* parent) {
        // The function captures nothing, so it does not depend on this window's lifetime. It reads
        // the file's name when it runs and opens a connection of its own.
        try {
            const Database connection(databaseFile::name());
            const BalanceRun run = runBalanceWithProgress(connection, parent);
            // Three outcomes: no failure returns true in silence; a failure with backupMissing
            // returns false in silence; any other failure shows its message and returns false.
            if (run.failure && !run.backupMissing) // else the user chose not to go on
                platform::showMessage(run.failure->message());
            return !run.failure;
        } catch (const DataError& error) {
            // The error is turned into a message and false here, so a DataError does not pass
            // through the reports window that called.
            platform::showMessage(error.text);
            return false;
        }
    });
    reports::frmreports window(databaseFile::name(), static_cast<reports::frmreports::Report>(report), this);
    window.showModal();
}

void debut::vorn10_Click()
{
    frmAbout window(this);
    window.showModal();
}

// The Help window gets this window as its parent and also calls showReadme on it.
void debut::about_Click()
{
    faide window(this);
    window.showModal();
}
