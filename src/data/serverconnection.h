#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

// True for a libpq connection URI (postgresql://... or postgres://...), which names a book on a
// PostgreSQL server where a file name would stand.
bool isServerAddress(const QString& name);

// "vorn HOST PID": the name every connection of this process gives the server, so that the other
// computers that have a book open can be told from the server's list of sessions.
QString presenceName();

// The rows a statement on the server gave, as text (NULL as a null QString).
struct ServerRows
{
    QStringList fields;
    std::vector<QStringList> rows;
};

// One connection to a book on a PostgreSQL server, through libpq; the object owns it and closes it.
// The password comes from libpq's own ways (~/.pgpass, PGPASSFILE, PGPASSWORD) or, when the server
// asks for one, from the prompt given: it is kept in memory for the connection only, never written
// anywhere and never part of a message. An address that holds a password is refused, since a
// command line shows it to every user of the machine.
class ServerConnection
{
public:
    // Asked with the book's description ("database ... on ..."); no answer cancels the opening.
    using PasswordPrompt = std::function<std::optional<QByteArray>(const QString& book)>;

    // Throws DataError (ErrPasswordInAddress, ErrServerUnreachable) with the server and the
    // database named.
    explicit ServerConnection(const QString& address, const PasswordPrompt& askPassword = {});
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // "database vorn on kitchen-server, port 5432" (a socket folder stands for the server's name).
    QString book() const { return description; }

    // Runs one statement with its values bound ($1, $2, ...); a refusal throws ErrServerRefused
    // with the server's own words.
    ServerRows run(const QString& sql, const QStringList& values = {}) const;

    // Runs one statement of a ServerStatement: values as UTF-8 texts, a null pointer for NULL.
    // The caller owns the result. A failure throws the data error a user reads: a value the
    // book's rules refuse names its field, a lost connection names the server.
    pg_result* execute(const QByteArray& sql, const std::vector<const char*>& values) const;
    // The rows the last INSERT, UPDATE or DELETE changed.
    qint64 changedRows() const { return changed; }
    // Asked while a statement runs (every few milliseconds): true cancels it on the server, and it
    // throws ErrCancelled. The connection's stop flags (ConnectionStops) are asked so.
    void setStopRequested(std::function<bool()> asked) { stopRequested = std::move(asked); }

    // Every later transaction of this connection is read-only, also after a reconnection.
    void makeReadOnly();

    pg_conn* handle() const { return connection.get(); }

private:
    // What every session of the connection starts with: again after a reconnection.
    void readySession() const;
    // A statement on a connection that was lost: connects again, where no transaction was open
    // on the old one (its work is gone with it, and the caller has been told); else throws.
    void reconnect() const;
    pg_result* awaitResult(const QByteArray& sql, const std::vector<const char*>& values) const;
    // ErrConnectionLost for a statement that lost the connection: the server's words, else libpq's.
    [[noreturn]] void throwLost(const QString& words) const;

    struct Close
    {
        void operator()(pg_conn* connection) const;
    };

    std::unique_ptr<pg_conn, Close> connection;
    QString description;
    mutable qint64 changed = 0;
    std::function<bool()> stopRequested;
    bool readOnly = false;
    mutable bool transactionOpen = false; // as the server said after the last statement
};

// The prompt a connection asks when it is given none and the server wants a password: the windows
// set a dialog, the command line a prompt without echo. A password that opened a book is kept in
// this process's memory for the next connection to the same address (each window has its own),
// never written anywhere; one the server refused is forgotten.
void setPasswordPrompt(ServerConnection::PasswordPrompt prompt);

// For the tests: called with the SQL of every statement a connection of this process is about to
// send, on the thread that sends it, so that a test can stop the server at a known point of a
// change. Empty, as it is unless a test sets it: nothing is called.
using StatementHook = std::function<void(const QByteArray& sql)>;
void setStatementHook(StatementHook hook);
