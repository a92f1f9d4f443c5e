#include "data/serverconnection.h"

#include "data/dataerror.h"

#include <libpq-fe.h>

namespace {

struct ClearResult
{
    void operator()(pg_result* result) const { PQclear(result); }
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

AddressOptions readAddress(const QByteArray& address)
{
    char* failure = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.constData(), &failure);
    if (!options) {
        const QString why = failure ? serverWords(failure) : QStringLiteral("libpq cannot read it");
        PQfreemem(failure);
        throw dataError(ErrServerUnreachable, {QStringLiteral("at that address"), why});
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
    PQconninfoFree(options);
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
    std::vector<const char*> keywords{"dbname", "fallback_application_name"};
    std::vector<const char*> values{address.constData(), "vorn"};
    if (password) {
        keywords.push_back("password");
        values.push_back(password->constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keywords.data(), values.data(), 1);
}

} // namespace

bool isServerAddress(const QString& name)
{
    return name.startsWith(QLatin1String("postgresql://")) || name.startsWith(QLatin1String("postgres://"));
}

void ServerConnection::Close::operator()(pg_conn* connection) const
{
    PQfinish(connection);
}

ServerConnection::ServerConnection(const QString& address, const PasswordPrompt& askPassword)
{
    const QByteArray text = address.toUtf8();
    const AddressOptions options = readAddress(text);
    description = describe(options);
    if (options.holdsPassword)
        throw dataError(ErrPasswordInAddress, {description});
    connection.reset(connectTo(text, nullptr));
    const QString noPassword =
        QStringLiteral("the server asks for a password, and none was given (put it in ~/.pgpass)");
    if (PQstatus(connection.get()) != CONNECTION_OK && PQconnectionNeedsPassword(connection.get())) {
        std::optional<QByteArray> password = askPassword ? askPassword(description) : std::nullopt;
        if (!password)
            throw dataError(ErrServerUnreachable, {description, noPassword});
        connection.reset(connectTo(text, &*password));
        password->fill('\0');
    }
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw dataError(ErrServerUnreachable,
                        {description, PQconnectionNeedsPassword(connection.get())
                                          ? noPassword
                                          : serverWords(PQerrorMessage(connection.get()))});
    // Every text goes to and comes from the server as UTF-8, whatever the server's default.
    PQsetClientEncoding(connection.get(), "UTF8");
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
    const Result result(PQexecParams(connection.get(), sql.toUtf8().constData(), int(pointers.size()),
                                     nullptr, pointers.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw dataError(ErrServerRefused, {description, serverWords(PQresultErrorMessage(result.get()))});
    ServerRows rows;
    const int fields = PQnfields(result.get());
    for (int field = 0; field < fields; ++field)
        rows.fields << QString::fromUtf8(PQfname(result.get(), field));
    const int count = PQntuples(result.get());
    rows.rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        QStringList cells;
        for (int field = 0; field < fields; ++field)
            cells << (PQgetisnull(result.get(), row, field)
                          ? QString()
                          : QString::fromUtf8(PQgetvalue(result.get(), row, field)));
        rows.rows.push_back(cells);
    }
    return rows;
}
