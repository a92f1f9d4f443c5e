// `vorn postgresql://...`: the start on a book on a server, as main() runs it, with the run's real
// server. The password comes from a pass file or the password window and never shows in a message;
// an opening that fails says why, naming the database and the server, and the program ends.
#include "app/bookopening.h"
#include "data/presencewatch.h"
#include "data/serverbackupfolder.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "data/snapshot.h"
#include "fixture.h"
#include "platform/form.h"
#include "platform/passworddialog.h"
#include "purchases/frmproduct.h"
#include "shellwindows.h"
#include "testbook.h"
#include "testrunner.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// The password of the test server's role vorn_password (tests/support/pgserver.py).
const QString password = QStringLiteral("kitchen-secret-7");
const QString passwordRole = QStringLiteral("vorn_password");

// A book in a database of its own that the role vorn_password owns, made as that role.
QString passwordBook()
{
    const QString database = testserver::freshDatabase(passwordRole);
    const ServerConnection admin(testserver::address(database));
    admin.run(QStringLiteral("SET ROLE vorn_password"));
    serverlayout::createBook(admin);
    return testserver::address(database, passwordRole);
}

// PGPASSFILE for the scope's life: libpq reads a password from there, and from nowhere else the
// user keeps one (~/.pgpass is not read while it is set).
class PassFile
{
public:
    explicit PassFile(const QByteArray& content)
    {
        const QString path = folder.filePath(QStringLiteral("pgpass"));
        if (!content.isEmpty()) {
            writeFile(path, content);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        qputenv("PGPASSFILE", QFile::encodeName(path));
    }
    ~PassFile() { qunsetenv("PGPASSFILE"); }
    PassFile(const PassFile&) = delete;
    PassFile& operator=(const PassFile&) = delete;

private:
    QTemporaryDir folder;
};

// Answers the password window each time it comes: types the text and presses OK, or Cancel when
// the text is null. Counts the times it was asked.
class PasswordAnswer
{
public:
    explicit PasswordAnswer(const QString& typed) : typed(typed) { answerNext(); }
    int asked = 0;
    QString book; // what the window said of the book

private:
    void answerNext()
    {
        whenShown<platform::PasswordDialog>(
            [this](platform::PasswordDialog* dialog) {
                ++asked;
                book = control<QLabel>(dialog, QStringLiteral("lblBook"))->text();
                auto* box = control<QLineEdit>(dialog, QStringLiteral("txtPassword"));
                auto* buttons = control<QDialogButtonBox>(dialog, QStringLiteral("buttons"));
                if (box->echoMode() != QLineEdit::Password)
                    qFatal("the password box shows what is typed");
                if (typed.isNull()) {
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                } else {
                    QTest::keyClicks(box, typed);
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                }
                answerNext();
            },
            60000);
    }

    QString typed;
};

void verifyNoPasswordIn(const QStringList& texts)
{
    for (const QString& text : texts)
        QVERIFY2(!text.contains(password), qPrintable(text));
}

} // namespace

class TestServerStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void mainWindowShowsTheServersPurchases();
    void passwordWays_data();
    void passwordWays();
    void openingThatFailsSaysWhy_data();
    void openingThatFailsSaysWhy();
    void backupItemsUseTheServersFolder_data();
    void backupItemsUseTheServersFolder();
    void mainWindowSaysWhoElseIsIn_data();
    void mainWindowSaysWhoElseIsIn();
    void mainWindowOnAFileAsksNoServer();

private:
    QTemporaryDir userData;
};

// The copies of a server book go to the user's data folder: the run's own.
void TestServerStart::initTestCase()
{
    QVERIFY(userData.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData.path()));
    // The main window's look at who else is in, often enough for a case not to wait long.
    PresenceWatch::setInterval(std::chrono::milliseconds(200));
}

void TestServerStart::cleanup()
{
    closeAllWindows();
}

// The Purchase window opened from the main window reads the row another program put on the server.
void TestServerStart::mainWindowShowsTheServersPurchases()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    book.sql(
        QStringLiteral("INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\") VALUES (?, ?)"),
        {QStringLiteral("Butter from the server"), QStringLiteral("2.50")});
    const ChosenDatabaseFile chosen(app::bookNamed(book.name()));
    QCOMPARE(databaseFile::name(), book.name());
    MessageLog messages;
    QVERIFY(app::prepareChosenBook());
    // The day's first start kept a copy of the book as a Vorn file.
    const QList<SnapshotFile> copies = listSnapshots(serverBackupFolder(book.name()));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies[0].kind, SnapshotKind::Daily);
    debut* window = openMainWindow();
    QString name, price;
    whenShown<frmproduct>([&](frmproduct* purchases) {
        name = control<QLineEdit>(purchases, QStringLiteral("txtFields(0)"))->text();
        price = control<QLineEdit>(purchases, QStringLiteral("txtFields(5)"))->text();
        purchases->close();
    });
    clickMenuItem(window, QStringLiteral("purchase"), QStringLiteral("week"));
    QCOMPARE(name, QStringLiteral("Butter from the server"));
    QCOMPARE(price, QStringLiteral("2.50"));
    QCOMPARE(messages.texts, QStringList());
}

void TestServerStart::passwordWays_data()
{
    QTest::addColumn<QByteArray>("passFile");
    QTest::addColumn<QString>("typed"); // in the password window; null: Cancel
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("refusal"); // words of the message; empty: the book opens
    const QByteArray line = "*:*:*:vorn_password:" + password.toUtf8() + "\n";
    QTest::newRow("from a pass file, not asked") << line << QString() << 0 << "";
    QTest::newRow("typed in the window") << QByteArray() << password << 1 << "";
    QTest::newRow("a wrong one typed") << QByteArray() << "not-the-password" << 1
                                       << "password authentication failed for user \"vorn_password\"";
    QTest::newRow("window cancelled")
        << QByteArray() << QString() << 1 << "the server asks for a password, and none was given";
    QTest::newRow("a wrong one in the pass file")
        << QByteArray("*:*:*:vorn_password:stale\n") << QString() << 0 << "password authentication failed";
}

// The password the book opened with serves the windows' own connections: the Purchase window opens
// without asking again. No message holds the password.
void TestServerStart::passwordWays()
{
    QFETCH(QByteArray, passFile);
    QFETCH(QString, typed);
    QFETCH(int, asked);
    QFETCH(QString, refusal);
    if (!testserver::required())
        return;
    const QString address = passwordBook();
    const PassFile file(passFile);
    setPasswordPrompt(platform::askPasswordInWindow);
    const ChosenDatabaseFile chosen(address);
    MessageLog messages;
    PasswordAnswer answer(typed);
    const bool opened = app::prepareChosenBook();
    setPasswordPrompt({});
    QCOMPARE(answer.asked, asked);
    const QString databaseName = QUrl(address).path().mid(1);
    if (asked)
        QVERIFY2(answer.book.contains(databaseName), qPrintable(answer.book));
    verifyNoPasswordIn(messages.texts);
    if (!refusal.isEmpty()) {
        QVERIFY(!opened);
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains(refusal), qPrintable(messages.texts[0]));
        QVERIFY2(messages.texts[0].contains(QStringLiteral("database '%1'").arg(databaseName)),
                 qPrintable(messages.texts[0]));
        return;
    }
    QVERIFY(opened);
    debut* window = openMainWindow();
    bool shown = false;
    whenShown<frmproduct>([&](frmproduct* purchases) {
        shown = true;
        purchases->close();
    });
    clickMenuItem(window, QStringLiteral("purchase"), QStringLiteral("week"));
    QVERIFY(shown);
    QCOMPARE(answer.asked, asked);
    QCOMPARE(messages.texts, QStringList());
}

void TestServerStart::openingThatFailsSaysWhy_data()
{
    QTest::addColumn<QString>("address"); // %1: the run's socket folder
    QTest::addColumn<QStringList>("words");
    QTest::newRow("an address libpq cannot read")
        << "postgresql://cook:kitchen-secret-7@[::1" << QStringList{"at that address", "IPv6"};
    QTest::newRow("a password in the address")
        << "postgresql://cook:kitchen-secret-7@/vorn_test?host=%1&port=5432"
        << QStringList{"database 'vorn_test' on this computer", "holds a password"};
    QTest::newRow("a database without Vorn's tables")
        << "postgresql:///%2?host=%1&port=5432&user=postgres"
        << QStringList{"on this computer", "holds no book of Vorn"};
    QTest::newRow("no server there") << "postgresql:///kitchen?host=/nonexistent-vorn-folder&port=5432"
                                     << QStringList{"database 'kitchen' on this computer",
                                                    "nonexistent-vorn-folder"};
    QTest::newRow("a database that is not there")
        << "postgresql:///no_such_book?host=%1&port=5432&user=postgres"
        << QStringList{"database 'no_such_book'", "does not exist"};
}

// One message in words, and the program would end: nothing else runs.
void TestServerStart::openingThatFailsSaysWhy()
{
    QFETCH(QString, address);
    QFETCH(QStringList, words);
    if (!testserver::required())
        return;
    // %1: the run's socket folder; %2: a database of its own, empty.
    address.replace(QLatin1String("%1"), testserver::folder());
    if (address.contains(QLatin1String("%2")))
        address.replace(QLatin1String("%2"), testserver::freshDatabase());
    const ChosenDatabaseFile chosen(app::bookNamed(address));
    MessageLog messages;
    QVERIFY(!app::prepareChosenBook());
    QCOMPARE(messages.texts.size(), 1);
    for (const QString& word : words)
        QVERIFY2(messages.texts[0].contains(word), qPrintable(messages.texts[0]));
    verifyNoPasswordIn(messages.texts);
}

void TestServerStart::backupItemsUseTheServersFolder_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("window");
    QTest::newRow("Back up now") << "backupnow" << false;
    QTest::newRow("Backups...") << "backups" << true;
}

// Back up now copies a server book into a Vorn file in the user's data folder, and says where; the
// Backups window lists the copies of that folder. Nothing is made beside the working folder (the
// address is no path).
void TestServerStart::backupItemsUseTheServersFolder()
{
    QFETCH(QString, item);
    QFETCH(bool, window);
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    const WorkFolder work(false);
    const ChosenDatabaseFile chosen(book.name());
    MessageLog messages;
    debut* shell = openMainWindow();
    const QString folder = serverBackupFolder(book.name());
    QString shownFolder;
    whenShown<platform::Form>([&](platform::Form* form) {
        shownFolder = control<QLineEdit>(form, QStringLiteral("txtFolder"))->text();
        form->close();
    });
    clickMenuItem(shell, QStringLiteral("file"), item);
    if (window) {
        QCOMPARE(shownFolder, QDir::toNativeSeparators(folder));
        QCOMPARE(messages.texts, QStringList());
    } else {
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains(QStringLiteral("manual.MDB\" was made in")) &&
                     messages.texts[0].contains(QDir::toNativeSeparators(folder)),
                 qPrintable(messages.texts[0]));
    }
    QCOMPARE(listSnapshots(folder).size(), window ? 0 : 1);
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestServerStart::mainWindowSaysWhoElseIsIn_data()
{
    QTest::addColumn<QStringList>("hosts");
    QTest::newRow("one computer") << QStringList{QStringLiteral("pantry-pc")};
    QTest::newRow("more than the bar holds")
        << QStringList{QStringLiteral("the-computer-in-the-office-upstairs"),
                       QStringLiteral("the-laptop-on-the-kitchen-table"), QStringLiteral("pantry-pc")};
}

// The bottom bar names the other computers that have the book open, as the server's sessions say
// (psql, named as their Vorn would be, stands in for them), between the read-me button and the
// clock, cut to its place with the whole list in the tool tip; once they have closed it, nothing.
void TestServerStart::mainWindowSaysWhoElseIsIn()
{
    QFETCH(QStringList, hosts);
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    const ChosenDatabaseFile chosen(book.name());
    MessageLog messages;
    debut* window = openMainWindow();
    auto* others = control<QLabel>(window, QStringLiteral("lblOtherComputers"));
    QVERIFY(!others->isVisible());

    std::vector<std::unique_ptr<QProcess>> computers;
    for (const QString& host : hosts) {
        auto& other = computers.emplace_back(std::make_unique<QProcess>());
        other->start(QStringLiteral("psql"),
                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"),
                      book.name() + QStringLiteral("&application_name=vorn %1 4242").arg(host)});
        other->write("SELECT 1;\n"); // connected and idle, reading its input
    }
    QStringList sorted = hosts;
    sorted.sort();
    const QString whole = QStringLiteral("Also open on: ") + sorted.join(QStringLiteral(", "));
    VORN_TRY_VERIFY(others->isVisible() && others->accessibleName() == whole);
    QCOMPARE(others->toolTip(), QStringLiteral("Also open on:\n") + sorted.join(u'\n'));
    QVERIFY(others->text() == whole || others->text().endsWith(QChar(0x2026)));
    QVERIFY(others->fontMetrics().horizontalAdvance(others->text()) <= others->width());
    const QRect place = others->geometry();
    QVERIFY(place.left() > control<QPushButton>(window, QStringLiteral("Command7"))->geometry().right());
    QVERIFY(place.right() < control<QLabel>(window, QStringLiteral("Label2"))->geometry().left());

    for (auto& other : computers)
        other->closeWriteChannel(); // psql ends at the end of its input, and its session with it
    for (auto& other : computers)
        QVERIFY(other->waitForFinished(30000));
    VORN_TRY_VERIFY(!others->isVisible());
    QCOMPARE(others->accessibleName(), QString());
    QCOMPARE(others->toolTip(), QString());
    QCOMPARE(messages.texts, QStringList());
    delete window; // its look ends with it
}

// A book in a file has nobody else to name: the main window keeps no look at a server.
void TestServerStart::mainWindowOnAFileAsksNoServer()
{
    const WorkFolder work;
    const ChosenDatabaseFile chosen(work.databasePath());
    debut* window = openMainWindow();
    QCOMPARE(window->findChild<PresenceWatch*>(), nullptr);
    QVERIFY(!control<QLabel>(window, QStringLiteral("lblOtherComputers"))->isVisible());
}

int main(int argc, char* argv[])
{
    return runTests<TestServerStart>(argc, argv);
}

#include "tst_serverstart.moc"
