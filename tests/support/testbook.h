#pragma once

#include "fixture.h"

#include <QMetaType>
#include <QStringList>
#include <QTemporaryDir>
#include <QTestData>
#include <memory>
#include <optional>

class ServerConnection;

// Where a book of a case lives: the same case runs on both, with the same results.
enum class Backend { File, Server };
Q_DECLARE_METATYPE(Backend)

// The run's PostgreSQL server (tests/support/pgserver.py, the CTest fixture pgserver, whose socket
// folder the file named by VORN_PG_STATE holds): its address for a database and a user.
namespace testserver {
// The socket folder, or empty when the run has no server.
QString folder();
QString address(const QString& database, const QString& user = QStringLiteral("postgres"));
// True when the run has a server; else the case is skipped with a message saying so (or fails
// where VORN_REQUIRE_FIXTURES=1 says the server must be there): if (!testserver::required()) return;
bool required();
// A new empty database of its own for one case (dropped with the server at the end of the run).
QString freshDatabase(const QString& owner = QStringLiteral("postgres"));

// Stops the run's server as its administrator would (pgserver.py halt: every session told and
// ended, the data kept) and starts it again (pgserver.py resume) when the object ends, also when
// the case fails half-way. Only in a test that holds RESOURCE_LOCK pgserver_databases, so that no
// other test uses the server meanwhile. A failure to stop or start ends the run: nothing after it
// could be trusted.
class StoppedServer
{
public:
    StoppedServer();
    ~StoppedServer();
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;
};
} // namespace testserver

// A fresh book for one case: a file made by newdb in a temporary folder, or a database of its own
// on the run's server holding what vorn-newdb makes there.
class TestBook
{
public:
    explicit TestBook(Backend backend);
    ~TestBook();
    TestBook(const TestBook&) = delete;
    TestBook& operator=(const TestBook&) = delete;

    Backend backend() const { return kind; }
    // The file's path or the server book's address: what Database() and `vorn` take.
    QString name() const { return bookName; }
    // Runs SQL with '?' marks on a connection of its own, as another program would; the rows, cells
    // joined by '|', NULL as "<null>". A failure fails the case (the SQL and the reason printed).
    QStringList sql(const QString& statement, const QStringList& values = {}) const;
    // The same for SQL the book may refuse: the refusal's text, or an empty text when it ran.
    QString refusal(const QString& statement, const QStringList& values = {}) const;
    // The column that keys a table's rows in this book's SQL: rowid, or the server's vorn_key.
    QString rowKey() const;

private:
    Backend kind;
    QString bookName;
    std::unique_ptr<QTemporaryDir> folder;
};

// A fresh book of a backend, the one the windows open for its life, as `vorn NAME` makes it: the
// cases of the windows run on a file and on a server book alike.
struct WindowBook
{
    explicit WindowBook(Backend backend) : book(backend), chosen(book.name()) {}
    QStringList sql(const QString& statement, const QStringList& values = {}) const
    {
        return book.sql(statement, values);
    }
    QString rowKey() const { return book.rowKey(); }
    TestBook book;
    ChosenDatabaseFile chosen;
};

// The rows "file" and "server" of a data-driven case's column "backend" (a Backend): every case of
// the storage core runs on both. Call in a _data() function after QTest::addColumn<Backend>.
void addBackendRows();
// The column "backend" and its two rows, for a case that has no other column:
//   void someCase_data() { addBackendTable(); }
void addBackendTable();
// A row of a data-driven case with more columns than "backend" (its first): "file: NAME" or
// "server: NAME", the backend filled in; the case's other columns follow.
//   for (Backend backend : bothBackends) newBackendRow(backend, "empty") << QString();
inline constexpr Backend bothBackends[] = {Backend::File, Backend::Server};
QTestData& newBackendRow(Backend backend, const char* name);
// The case's backend, or none after it skipped (no server): if (!caseBackend()) return;
std::optional<Backend> caseBackend();
