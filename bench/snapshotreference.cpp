// vorn_bench_snapshot FILE: the steps of Vorn's snapshot done directly on the SQLite C API, as the
// reference of the snapshot case: a consistent copy by VACUUM INTO on a read-only connection, the
// copy's quick_check, its fsync, its rename into place and the folder's fsync. It writes
// FILE.snapshot.MDB (by way of FILE.snapshot.MDB.part) and prints nothing when the copy was made.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

int fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
    sqlite3_close(db);
    return 1;
}

bool syncPath(const std::string& path, int flags)
{
    const int descriptor = ::open(path.c_str(), flags);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string source = argv[1];
    const std::string finalPath = source + ".snapshot.MDB";
    const std::string partPath = finalPath + ".part";
    std::remove(partPath.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(source.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(db, "open");
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* vacuum = nullptr;
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr) != SQLITE_OK)
        return fail(db, "prepare");
    sqlite3_bind_text(vacuum, 1, partPath.c_str(), -1, SQLITE_STATIC);
    const int copied = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (copied != SQLITE_DONE)
        return fail(db, "vacuum into");
    sqlite3_close(db);

    // The copy counts only once SQLite finds it sound, as Vorn's does.
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(partPath.c_str(), &copy, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(copy, "open the copy");
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(copy, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return fail(copy, "prepare the check");
    const bool sound = sqlite3_step(check) == SQLITE_ROW &&
                       std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    if (!sound)
        return fail(copy, "the copy did not pass its check");
    sqlite3_close(copy);

    if (!syncPath(partPath, O_RDONLY) || std::rename(partPath.c_str(), finalPath.c_str()) != 0) {
        std::perror("sync and rename");
        return 1;
    }
    const std::string::size_type slash = source.rfind('/');
    syncPath(slash == std::string::npos ? std::string(".") : source.substr(0, slash + 1),
             O_RDONLY | O_DIRECTORY);
    return 0;
}
