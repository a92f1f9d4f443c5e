/*
 * Opens a Microsoft Access database through libmdb and hands out its user tables as row sources.
 * Opening runs cheap checks on the path before libmdb sees it, each with its own message, then
 * reads the catalog once and keeps the table names. Asking for a table reads its columns and
 * passes the definition to a row source, which fetches one row at a time into buffers that libmdb
 * fills. The definition still refers to the open database handle, so a row source must not outlive
 * the AccessFile it came from. While libmdb reads pages, the standard output and error of the
 * whole process are redirected.
 */
#include "exchange/accessfile.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <mdbtools.h>
#include <unistd.h>

namespace exchange {

namespace {

// Jet and ACE files name their engine at offset 4 of the first page.
constexpr qsizetype signatureOffset = 4;

// Dates as text in the one form every locale reads alike.
const char dateFormat[] = "%Y-%m-%d %H:%M:%S";
const char shortDateFormat[] = "%Y-%m-%d";

// libmdb tells on standard output and standard error, in its own words, of every page it cannot
// read (on a damaged file, millions of lines): while it works they go nowhere, unless
// VORN_ACCESS_MESSAGES is set to see them.
class QuietLibmdb
{
public:
    // Objects may be nested, as when table() makes an AccessTable: the inner one saves and
    // restores descriptors that already lead to /dev/null, and the outer one brings the real ones
    // back.
    QuietLibmdb()
    {
        // Read once, at the first use in the process; a variable set to an empty text counts as
        // not set.
        static const bool wanted = !qEnvironmentVariableIsEmpty("VORN_ACCESS_MESSAGES");
        if (wanted)
            return;
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0)
            return;
        // Text the program has buffered so far must leave before the descriptors change, or it
        // would end up in /dev/null.
        std::fflush(stdout);
        std::fflush(stderr);
        savedOutput = ::dup(STDOUT_FILENO);
        savedError = ::dup(STDERR_FILENO);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    }
    ~QuietLibmdb()
    {
        // Negative when the constructor returned early: nothing was redirected, so nothing is put
        // back.
        if (savedOutput < 0)
            return;
        // What libmdb left in the buffers is flushed while the descriptors still lead to
        // /dev/null; after the restore it would show up.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOutput, STDOUT_FILENO);
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedOutput);
        ::close(savedError);
    }
    // A copy would restore and close the same saved descriptors a second time.
    QuietLibmdb(const QuietLibmdb&) = delete;
    QuietLibmdb& operator=(const QuietLibmdb&) = delete;

private:
    int savedOutput = -1;
    int savedError = -1;
};

} // namespace

bool isAccessFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The engine's name takes bytes 4 to 18, well within these 32. A shorter file just gives fewer
    // bytes, which match neither name.
    const QByteArray head = file.read(32);
    const QByteArray name = head.mid(signatureOffset);
    return name.startsWith("Standard Jet DB") || name.startsWith("Standard ACE DB");
}

struct AccessFile::Handle
{
    MdbHandle* mdb = nullptr;
    // mdb stays null when mdb_open failed, and there is nothing to close then.
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

namespace {

// The rows of one table read with bound columns, as mdbtools' own export reads them.
class AccessTable : public RowSource
{
public:
    // Takes ownership of the definition, whose columns must have been read already.
    AccessTable(MdbTableDef* table) : table(table)
    {
        const auto size = static_cast<size_t>(table->entry->mdb->bind_size);
        for (unsigned int i = 0; i < table->num_cols; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            names.append(QString::fromUtf8(column->name));
            binary.push_back(column->col_type == MDB_OLE || column->col_type == MDB_BINARY);
            buffers.emplace_back(size + 1, '\0');
        }
        lengths.resize(table->num_cols, 0);
        // Binding waits until all buffers exist, because libmdb keeps the addresses and a growing
        // vector could move its strings. libmdb numbers columns from 1.
        for (unsigned int i = 0; i < table->num_cols; ++i)
            mdb_bind_column(table, static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
        const QuietLibmdb quiet;
        mdb_rewind_table(table);
    }
    ~AccessTable() override { mdb_free_tabledef(table); }

    QStringList columns() const override { return names; }
    // Each fetch overwrites the bound buffers and lengths, so the values are copied into the row
    // before the next call.
    bool next(SourceRow& row) override
    {
        const QuietLibmdb quiet;
        if (!mdb_fetch_row(table))
            return false;
        ++count;
        row.place = count;
        row.values.resize(buffers.size());
        row.missing.resize(buffers.size());
        for (size_t i = 0; i < buffers.size(); ++i) {
            const int length = lengths[i];
            // libmdb gives a missing value as no bytes; pictures and other binary data stay out.
            row.missing[i] = length <= 0 || binary[i];
            // The copy never runs past the buffer: with a bind_size of 100 the buffer holds 101
            // bytes, and a reported length of 120 copies 100.
            if (row.missing[i])
                row.values[i].clear();
            else
                row.values[i].assign(buffers[i].data(),
                                     std::min(static_cast<size_t>(length), buffers[i].size() - 1));
        }
        return true;
    }
    QString error() const override { return {}; }
    QString placeWord() const override { return QStringLiteral("row"); }
    bool amountsInStoredForm() const override { return true; }

private:
    MdbTableDef* table;
    QStringList names;
    std::vector<bool> binary;
    std::vector<std::string> buffers;
    std::vector<int> lengths;
    qint64 count = 0;
};

} // namespace

// Defined here, where Handle is complete: the unique_ptr has to destroy it, and the header only
// declares it.
AccessFile::~AccessFile() = default;

std::unique_ptr<AccessFile> AccessFile::open(const QString& path, QString& error)
{
    const QFileInfo info(path);
    const QString shown = info.fileName();
    if (info.isDir()) {
        error = QStringLiteral("%1 is a folder, not a Microsoft Access database.").arg(shown);
        return nullptr;
    }
    if (!info.exists()) {
        error = QStringLiteral("The file %1 was not found in %2.").arg(shown, info.absolutePath());
        return nullptr;
    }
    // Comes before the first attempt to open the path, since opening a pipe can block until
    // something writes to it.
    if (!info.isFile()) {
        error = QStringLiteral("%1 is not a file but a pipe or a device, not a Microsoft Access database.")
                    .arg(shown);
        return nullptr;
    }
    // Opened only to get the system's reason for a refusal; isAccessFile() would answer just
    // false.
    if (QFile readable(path); !readable.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read: %2.").arg(shown, readable.errorString());
        return nullptr;
    }
    if (!isAccessFile(path)) {
        error = QStringLiteral("%1 is not a Microsoft Access database.").arg(shown);
        return nullptr;
    }
    std::unique_ptr<AccessFile> file(new AccessFile);
    file->filePath = path;
    file->handle = std::make_unique<Handle>();
    const QByteArray name = QFile::encodeName(path);
    const QuietLibmdb quiet;
    file->handle->mdb = mdb_open(name.constData(), MDB_NOFLAGS);
    MdbHandle* mdb = file->handle->mdb;
    // On failure the returning unique_ptr destroys the file, and its Handle closes whatever
    // mdb_open had opened.
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE)) {
        error =
            QStringLiteral("%1 is damaged or cut short: it cannot be read as an Access database.").arg(shown);
        return nullptr;
    }
    mdb_set_date_fmt(mdb, dateFormat);
    mdb_set_shortdate_fmt(mdb, shortDateFormat);
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            file->tableNames.append(QString::fromUtf8(entry->object_name));
    }
    return file;
}

std::unique_ptr<RowSource> AccessFile::table(const QString& name, QString& error)
{
    QByteArray utf8 = name.toUtf8();
    const QuietLibmdb quiet;
    MdbTableDef* table = mdb_read_table_by_name(handle->mdb, utf8.data(), MDB_TABLE);
    if (!table || !mdb_read_columns(table)) {
        // Freed here only on failure; otherwise the AccessTable below frees it.
        if (table)
            mdb_free_tabledef(table);
        error = QStringLiteral("The table \"%1\" of %2 cannot be read: the file is damaged.")
                    .arg(name, QFileInfo(filePath).fileName());
        return nullptr;
    }
    return std::make_unique<AccessTable>(table);
}

} // namespace exchange
