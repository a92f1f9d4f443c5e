#include "testbook.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "data/statement.h"
#include "fixture.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

namespace testserver {

QString folder()
{
    QFile state(qEnvironmentVariable("VORN_PG_STATE"));
    if (!state.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(state.readAll()).trimmed();
}

QString address(const QString& database, const QString& user)
{
    return QStringLiteral("postgresql:///%1?host=%2&port=5432&user=%3").arg(database, folder(), user);
}

bool required()
{
    if (!folder().isEmpty())
        return true;
    if (qEnvironmentVariable("VORN_REQUIRE_FIXTURES") == QLatin1String("1"))
        qFatal("no PostgreSQL server for the tests: pg_server_start did not start one");
    QTest::qSkip("no PostgreSQL server for the tests (scripts/setup.sh --tests installs postgresql)",
                 __FILE__, __LINE__);
    return false;
}

namespace {

void runServerScript(const char* command)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("python3"),
                 {qEnvironmentVariable("VORN_SOURCE_DIR") + QStringLiteral("/tests/support/pgserver.py"),
                  QString::fromLatin1(command), qEnvironmentVariable("VORN_PG_STATE")});
    if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0)
        qFatal("pgserver.py %s failed: %s", command, script.readAll().constData());
}

} // namespace

namespace {

// The databases this test process made, dropped as the application ends: each is a copy of the
// template of hundreds of files, and a run that kept them all made the server's stop take minutes.
// Not at exit: by then the program's statics (an error's texts) may be gone.
class MadeDatabases
{
public:
    QString make(const QString& owner)
    {
        const QString name = QStringLiteral("book_%1_%2").arg(getpid()).arg(names.size() + 1);
        admin.run(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, owner));
        names << name;
        return name;
    }
    void dropAll()
    {
        for (const QString& name : std::as_const(names)) {
            try {
                admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            } catch (const DataError&) {
                // The server already stopped, or the database is still in use: the run's stop
                // removes the whole server anyway.
            }
        }
        names.clear();
    }

    // After StoppedServer: the session the server ended is told lost at its next statement (which
    // never reached the server), here rather than in a case.
    void connectAgain()
    {
        try {
            admin.run(QStringLiteral("SELECT 1"));
        } catch (const DataError& error) {
            if (error.number != ErrConnectionLost)
                throw;
        }
    }

private:
    ServerConnection admin{address(QStringLiteral("postgres"))};
    QStringList names;
};

MadeDatabases* made = nullptr;

void dropMadeDatabases()
{
    made->dropAll();
    delete made;
    made = nullptr;
}

MadeDatabases& madeDatabases()
{
    if (!made) {
        made = new MadeDatabases;
        qAddPostRoutine(dropMadeDatabases);
    }
    return *made;
}

} // namespace

QString freshDatabase(const QString& owner)
{
    return madeDatabases().make(owner);
}

StoppedServer::StoppedServer()
{
    runServerScript("halt");
}

StoppedServer::~StoppedServer()
{
    runServerScript("resume");
    madeDatabases().connectAgain();
}

} // namespace testserver

TestBook::TestBook(Backend backend) : kind(backend)
{
    if (backend == Backend::Server) {
        bookName = testserver::address(testserver::freshDatabase());
        serverlayout::createBook(ServerConnection(bookName));
        return;
    }
    folder = std::make_unique<QTemporaryDir>();
    bookName = folder->filePath(QStringLiteral("INVENTORY.MDB"));
    if (!WorkFolder::makeDatabase(bookName))
        qFatal("newdb could not make a test book");
}

TestBook::~TestBook() = default;

namespace {

// The rows of the SQL on a connection of its own; a failure throws the DataError.
QStringList rowsOf(const QString& book, const QString& statement, const QStringList& values)
{
    const Database database(book);
    Statement query(database.handle(), statement);
    for (int i = 0; i < values.size(); ++i)
        query.bind(i + 1, values[i]);
    QStringList rows;
    while (query.step()) {
        QStringList cells;
        for (int column = 0; column < query.columnCount(); ++column)
            cells << (query.isNull(column) ? QStringLiteral("<null>") : query.text(column));
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

QStringList TestBook::sql(const QString& statement, const QStringList& values) const
{
    try {
        return rowsOf(bookName, statement, values);
    } catch (const DataError& error) {
        qFatal("test SQL failed: %s (%s)", qPrintable(statement), qPrintable(error.text));
    }
}

QString TestBook::refusal(const QString& statement, const QStringList& values) const
{
    try {
        rowsOf(bookName, statement, values);
        return QString();
    } catch (const DataError& error) {
        return error.text;
    }
}

QString TestBook::rowKey() const
{
    return kind == Backend::Server ? QStringLiteral("vorn_key") : QStringLiteral("rowid");
}

void addBackendRows()
{
    QTest::newRow("file") << Backend::File;
    QTest::newRow("server") << Backend::Server;
}

void addBackendTable()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

QTestData& newBackendRow(Backend backend, const char* name)
{
    const char* where = backend == Backend::Server ? "server" : "file";
    return QTest::addRow("%s: %s", where, name) << backend;
}

std::optional<Backend> caseBackend()
{
    QFETCH(Backend, backend);
    if (backend == Backend::Server && !testserver::required())
        return std::nullopt;
    return backend;
}
