#include "data/newdatabase.h"

#include "data/tabledescription.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace schema {

std::string createDatabase(const std::string& path)
{
    // lstat, not stat: a link is never followed to make a file wherever it points.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0) {
            std::error_code ignored;
            const std::string target = std::filesystem::read_symlink(path, ignored).string();
            return path + " is a symbolic link to " + target +
                   ", which does not exist; no file was made there";
        }
        return "the file " + path + " exists already; it was left as it is";
    }

    // A balance sheet is private: the file is made for its owner alone, whatever the umask. SQLite
    // gives its -wal and -shm files the mode of the database file.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return "cannot create " + path + ": " + std::strerror(errno);
    const bool privateMode = fchmod(descriptor, 0600) == 0;
    const int modeError = errno;
    close(descriptor);
    if (!privateMode) {
        unlink(path.c_str());
        return "cannot make " + path + " private: " + std::strerror(modeError);
    }

    // The empty file is an empty database. NOFOLLOW: if a link took its place meanwhile, SQLite
    // refuses it rather than writing where it points.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        unlink(path.c_str());
        return "cannot create " + path + ": " + reason;
    }
    // The newest layout, as one transaction; WAL is set once here and persists in the file.
    const std::string schemaSql =
        "PRAGMA journal_mode = WAL;\nBEGIN;\n" + tables::freshLayout().toStdString() + "COMMIT;\n";
    char* error = nullptr;
    const int code = sqlite3_exec(db, schemaSql.c_str(), nullptr, nullptr, &error);
    std::string reason = error ? error : "";
    sqlite3_free(error);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (code != SQLITE_OK) {
        unlink(path.c_str());
        return "cannot create " + path + ": " + reason;
    }
    return {};
}

} // namespace schema
