#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class ServerConnection;
struct pg_result;

// One statement on a book on a PostgreSQL server, the server's half of Statement: the program's
// SQL with '?' marks (as SQLite counts them: "?" the next, "?3" the third) sent with the values
// bound as parameters ($1, $2, ...), never pasted into the text. It runs at the first step (or the
// first question about its columns) and its rows are read from the result as text.
class ServerStatement
{
public:
    ServerStatement(const ServerConnection& server, const QString& sql);
    ~ServerStatement();
    ServerStatement(const ServerStatement&) = delete;
    ServerStatement& operator=(const ServerStatement&) = delete;

    void bind(int index, QByteArray utf8); // 1-based
    void bindNull(int index);
    bool step();
    void reset();

    int columnCount();
    QString columnName(int column);
    bool isNull(int column) const;
    std::string_view utf8(int column) const; // NULL reads as no bytes
    qint64 integer(int column) const;        // what is not a whole number reads as 0

    // The SQL as the server reads it: '?' marks numbered $1, $2, ..., quoted texts and names kept.
    static QByteArray numberedMarks(const QString& sql);

private:
    void execute();

    struct ClearResult
    {
        void operator()(pg_result* result) const;
    };

    const ServerConnection& server;
    QByteArray sql;
    std::vector<std::optional<QByteArray>> values;
    std::unique_ptr<pg_result, ClearResult> result;
    int row = -1;
    int rowCount = 0;
};
