#include "data/serverconnection.h"

#include "data/dataerror.h"
#include "data/libpq.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSysInfo>
#include <cerrno>
#include <poll.h>

namespace {

struct ClearResult
{
    void operator()(pg_result* result) const { pq::PQclear(result); }
};
using Result = std::unique_ptr<pg_result, ClearResult>;

// libpq's messages end in a line break and may say "FATAL:  " first.
QString serverWords(const char* message)
{
    QString text = QString::fromUtf8(message).trimmed();
    text.remove(QStringLiteral("FATAL:  "));
    text.remove(QStringLiteral("ERROR:  "));
    return text.simplified();
}

// The address's own options, read without connecting; libpq says what is wrong with a bad one.
struct AddressOptions
{
    QString host, port, database;
    bool holdsPassword = false;
};

// libpq quotes the address, or the piece it stumbled on, when it cannot read one: a password typed
// into the address (user:password@host, up to the first '@' before a '/') is taken out of its words.
QString withoutTypedPassword(QString words, const QByteArray& address)
{
    const qsizetype start = address.indexOf("://");
    if (start < 0)
        return words;
    qsizetype end = start + 3;
    while (end < address.size() && address[end] != '@' && address[end] != '/')
        ++end;
    const qsizetype colon = address.indexOf(':', start + 3);
    if (end >= address.size() || address[end] != '@' || colon < 0 || colon + 1 >= end)
        return words;
    words.replace(QString::fromUtf8(address.mid(colon + 1, end - colon - 1)), QStringLiteral("(password)"));
    return words;
}

AddressOptions readAddress(const QByteArray& address)
{
    char* failure = nullptr;
    PQconninfoOption* options = pq::PQconninfoParse(address.constData(), &failure);
    if (!options) {
        const QString why = failure ? withoutTypedPassword(serverWords(failure), address)
                                    : QStringLiteral("libpq cannot read it");
        pq::PQfreemem(failure);
        throw dataError(ErrServerUnreachable, {QStringLiteral("database at that address"), why});
    }
    AddressOptions read;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        const QString keyword = QString::fromUtf8(option->keyword);
        const QString value = option->val ? QString::fromUtf8(option->val) : QString();
        if (keyword == QLatin1String("password"))
            read.holdsPassword = !value.isEmpty();
        else if (keyword == QLatin1String("host"))
            read.host = value;
        else if (keyword == QLatin1String("port"))
            read.port = value;
        else if (keyword == QLatin1String("dbname"))
            read.database = value;
    }
    pq::PQconninfoFree(options);
    return read;
}

QString describe(const AddressOptions& options)
{
    const QString database =
        options.database.isEmpty() ? QStringLiteral("(your user name)") : options.database;
    // No host, or a socket folder: a server on this computer.
    const QString server = options.host.isEmpty() ? QStringLiteral("this computer")
                           : options.host.startsWith(u'/')
                               ? QStringLiteral("this computer (socket folder %1)").arg(options.host)
                               : options.host;
    return options.port.isEmpty()
               ? QStringLiteral("database '%1' on %2").arg(database, server)
               : QStringLiteral("database '%1' on %2, port %3").arg(database, server, options.port);
}

pg_conn* connectTo(const QByteArray& address, const QByteArray* password)
{
    // The address as the "dbname" that libpq expands, and a password beside it in memory only.
    // The name this process goes by in the server's list of sessions (bookpresence.h).
    const QByteArray name = presenceName().toUtf8();
    std::vector<const char*> keywords{"dbname", "application_name"};
    std::vector<const char*> values{address.constData(), name.constData()};
    if (password) {
        keywords.push_back("password");
        values.push_back(password->constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    return pq::PQconnectdbParams(keywords.data(), values.data(), 1);
}

struct Passwords
{
    QMutex lock;
    ServerConnection::PasswordPrompt prompt;
    QHash<QString, QByteArray> opened; // address -> the password that opened it
};

Passwords& passwords()
{
    static Passwords kept;
    return kept;
}

std::optional<QByteArray> keptPassword(const QString& address)
{
    Passwords& kept = passwords();
    const QMutexLocker locked(&kept.lock);
    const auto found = kept.opened.constFind(address);
    return found == kept.opened.constEnd() ? std::nullopt : std::optional(*found);
}

void keepPassword(const QString& address, const std::optional<QByteArray>& password)
{
    Passwords& kept = passwords();
    const QMutexLocker locked(&kept.lock);
    if (password)
        kept.opened.insert(address, *password);
    else
        kept.opened.remove(address);
}

ServerConnection::PasswordPrompt defaultPrompt()
{
    Passwords& kept = passwords();
    const QMutexLocker locked(&kept.lock);
    return kept.prompt;
}

// "relation \"x\" does not exist": the name between the first pair of double quotes.
QString quotedName(const QString& message)
{
    const qsizetype open = message.indexOf(u'"');
    const qsizetype close = open < 0 ? -1 : message.indexOf(u'"', open + 1);
    return close < 0 ? message : message.mid(open + 1, close - open - 1);
}

// How often a running statement asks whether to stop: Cancel is honoured well within 0.2 s.
constexpr int stopLookMs = 20;

// Another client's lock on the same rows is waited for as long as another program's lock on a
// file (the busy timeout there), then the change is refused in words.
constexpr char lockWait[] = "SET lock_timeout = '5s'";

} // namespace

void setPasswordPrompt(ServerConnection::PasswordPrompt prompt)
{
    Passwords& kept = passwords();
    const QMutexLocker locked(&kept.lock);
    kept.prompt = std::move(prompt);
}

namespace {

StatementHook& statementHook()
{
    static StatementHook hook;
    return hook;
}

} // namespace

void setStatementHook(StatementHook hook)
{
    statementHook() = std::move(hook);
}

QString presenceName()
{
    // The server keeps 63 bytes of it; a host name is at most 64 characters, most are short.
    return QStringLiteral("vorn %1 %2")
        .arg(QSysInfo::machineHostName())
        .arg(QCoreApplication::applicationPid())
        .left(63);
}

bool isServerAddress(const QString& name)
{
    return name.startsWith(QLatin1String("postgresql://")) || name.startsWith(QLatin1String("postgres://"));
}

void ServerConnection::Close::operator()(pg_conn* connection) const
{
    pq::PQfinish(connection);
}

ServerConnection::ServerConnection(const QString& address, const PasswordPrompt& askPassword)
{
    pq::load();
    const QByteArray text = address.toUtf8();
    const AddressOptions options = readAddress(text);
    description = describe(options);
    if (options.holdsPassword)
        throw dataError(ErrPasswordInAddress, {description});
    connection.reset(connectTo(text, nullptr));
    const QString noPassword =
        QStringLiteral("the server asks for a password, and none was given (put it in ~/.pgpass)");
    if (pq::PQstatus(connection.get()) != CONNECTION_OK && pq::PQconnectionNeedsPassword(connection.get())) {
        std::optional<QByteArray> password = keptPassword(address);
        if (password)
            connection.reset(connectTo(text, &*password));
        if (!password || pq::PQstatus(connection.get()) != CONNECTION_OK) {
            const PasswordPrompt ask = askPassword ? askPassword : defaultPrompt();
            password = ask ? ask(description) : std::nullopt;
            if (!password)
                throw dataError(ErrServerUnreachable, {description, noPassword});
            connection.reset(connectTo(text, &*password));
        }
        keepPassword(address, pq::PQstatus(connection.get()) == CONNECTION_OK ? password : std::nullopt);
        password->fill('\0');
    }
    if (pq::PQstatus(connection.get()) != CONNECTION_OK)
        throw dataError(ErrServerUnreachable,
                        {description, pq::PQconnectionNeedsPassword(connection.get())
                                          ? noPassword
                                          : serverWords(pq::PQerrorMessage(connection.get()))});
    // Identity columns and EXECUTE FUNCTION in triggers came with PostgreSQL 11.
    constexpr int oldestServer = 110000;
    if (pq::PQserverVersion(connection.get()) < oldestServer)
        throw dataError(ErrServerTooOld,
                        {description, QString::number(pq::PQserverVersion(connection.get()) / 10000)});
    // The server's notices (a DROP ... IF EXISTS that found nothing) are no news for the user: libpq
    // would print them on the terminal.
    pq::PQsetNoticeProcessor(
        connection.get(), [](void*, const char*) {}, nullptr);
    readySession();
}

void ServerConnection::readySession() const
{
    // Every text goes to and comes from the server as UTF-8, whatever the server's default.
    pq::PQsetClientEncoding(connection.get(), "UTF8");
    run(QString::fromLatin1(lockWait));
    if (readOnly)
        run(QStringLiteral("SET default_transaction_read_only = on"));
}

void ServerConnection::makeReadOnly()
{
    readOnly = true;
    run(QStringLiteral("SET default_transaction_read_only = on"));
}

void ServerConnection::reconnect() const
{
    if (transactionOpen) {
        transactionOpen = false; // the caller's rollback is answered without the server
        throwLost(QString());
    }
    // libpq connects again with the same address and password, kept in its memory.
    pq::PQreset(connection.get());
    if (pq::PQstatus(connection.get()) != CONNECTION_OK)
        throw dataError(ErrServerUnreachable,
                        {description, serverWords(pq::PQerrorMessage(connection.get()))});
    readySession();
}

ServerConnection::~ServerConnection() = default;

ServerRows ServerConnection::run(const QString& sql, const QStringList& values) const
{
    std::vector<QByteArray> texts;
    texts.reserve(values.size());
    std::vector<const char*> pointers;
    for (const QString& value : values) {
        texts.push_back(value.toUtf8());
        pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    const Result result(execute(sql.toUtf8(), pointers));
    ServerRows rows;
    const int fields = pq::PQnfields(result.get());
    for (int field = 0; field < fields; ++field)
        rows.fields << QString::fromUtf8(pq::PQfname(result.get(), field));
    const int count = pq::PQntuples(result.get());
    rows.rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        QStringList cells;
        for (int field = 0; field < fields; ++field)
            cells << (pq::PQgetisnull(result.get(), row, field)
                          ? QString()
                          : QString::fromUtf8(pq::PQgetvalue(result.get(), row, field)));
        rows.rows.push_back(cells);
    }
    return rows;
}

// Sends the statement and waits for its result, looking at the stop flags meanwhile; a stop asks
// the server to cancel, and the statement then ends with the server's "canceling statement".
void ServerConnection::throwLost(const QString& words) const
{
    // Once the connection is gone a statement gets no result of its own: the reason is the
    // connection's.
    const QString why = words.isEmpty() ? serverWords(pq::PQerrorMessage(connection.get())) : words;
    throw dataError(ErrConnectionLost,
                    {description, why.isEmpty() ? QStringLiteral("no reason given") : why});
}

pg_result* ServerConnection::awaitResult(const QByteArray& sql, const std::vector<const char*>& values) const
{
    // A stop asked already ends the statement before it starts, as a file's does: a short one would
    // else be answered before the first look and the stop lost. The rollback that follows a stop runs.
    if (stopRequested && stopRequested() && sql != "ROLLBACK")
        throw dataError(ErrCancelled);
    pg_conn* const link = connection.get();
    if (!pq::PQsendQueryParams(link, sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0))
        throwLost(QString());
    bool cancelSent = false;
    while (pq::PQisBusy(link)) {
        pollfd socket{pq::PQsocket(link), POLLIN, 0};
        if (poll(&socket, 1, stopLookMs) < 0 && errno != EINTR)
            break;
        if (!pq::PQconsumeInput(link))
            break; // the connection is gone: PQgetResult says so
        if (!cancelSent && stopRequested && stopRequested()) {
            if (PGcancel* cancel = pq::PQgetCancel(link)) {
                char error[256];
                pq::PQcancel(cancel, error, sizeof error);
                pq::PQfreeCancel(cancel);
            }
            cancelSent = true;
        }
    }
    // The last result of the statement is its answer; the null after it ends the exchange.
    pg_result* last = nullptr;
    while (pg_result* next = pq::PQgetResult(link)) {
        pq::PQclear(last);
        last = next;
    }
    return last;
}

pg_result* ServerConnection::execute(const QByteArray& sql, const std::vector<const char*>& values) const
{
    if (const StatementHook& hook = statementHook())
        hook(sql);
    if (pq::PQstatus(connection.get()) != CONNECTION_OK) {
        // The rollback of a transaction lost with its connection: the server rolled it back.
        if (sql == "ROLLBACK") {
            transactionOpen = false;
            return pq::PQmakeEmptyPGresult(connection.get(), PGRES_COMMAND_OK);
        }
        reconnect();
    }
    Result result(awaitResult(sql, values));
    const PGTransactionStatusType transaction = pq::PQtransactionStatus(connection.get());
    if (transaction != PQTRANS_UNKNOWN)
        transactionOpen = transaction == PQTRANS_INTRANS || transaction == PQTRANS_INERROR;
    if (!result)
        throwLost(QString());
    const ExecStatusType status = pq::PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        const char* rows = pq::PQcmdTuples(result.get());
        changed = rows && *rows ? QByteArray(rows).toLongLong() : 0;
        return result.release();
    }
    const QString words = serverWords(pq::PQresultErrorMessage(result.get()));
    const char* state = pq::PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    if (pq::PQstatus(connection.get()) != CONNECTION_OK || code.startsWith("08") || code.startsWith("57P0"))
        throwLost(words);
    if (code == "23514") { // a CHECK, named after its field, refused a value
        const QString field =
            QString::fromUtf8(pq::PQresultErrorField(result.get(), PG_DIAG_CONSTRAINT_NAME));
        DataError error = dataError(ErrValueRefused, {field, QString()});
        error.field = field;
        throw error;
    }
    if (code == "42P01")
        throw dataError(ErrTableMissing, {quotedName(words)});
    if (code == "42703")
        throw dataError(ErrNoSuchField, {quotedName(words)});
    if (code == "57014") // the user's Cancel
        throw dataError(ErrCancelled);
    if (code == "55P03" || code == "40P01") // waited for another client's lock in vain
        throw dataError(ErrBookLocked, {description});
    throw dataError(ErrServerRefused, {description, words});
}
