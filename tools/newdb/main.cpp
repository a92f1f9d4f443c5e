// vorn-newdb (newdb in the build tree): creates a fresh, empty INVENTORY.MDB, or the file named
// on the command line, or the tables of a book in an empty database on a PostgreSQL server. It
// never overwrites a file that exists, nor a database that holds Vorn's tables.
#include "data/dataerror.h"
#include "data/newdatabase.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "data/terminalpassword.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char usage[] = "Usage: vorn-newdb [OPTION] [--] [FILE | postgresql://...]\n"
                     "Creates a fresh, empty Vorn database file: FILE, or INVENTORY.MDB in the current\n"
                     "folder, readable and writable by you alone. A file that exists is never\n"
                     "overwritten, and a symbolic link is never followed.\n"
                     "Given a PostgreSQL connection address instead, it creates the tables of a new book\n"
                     "in that database, which must hold none of them. The password comes from\n"
                     "~/.pgpass, PGPASSFILE or PGPASSWORD, or is asked for on the terminal; an address\n"
                     "that holds one is refused.\n"
                     "\n"
                     "  -h, --help     show this help and exit\n"
                     "  -v, --version  show the version and exit\n"
                     "  --             take the next argument as the file, even if it begins with -\n";

int createServerBook(const std::string& address)
{
    try {
        const ServerConnection server(QString::fromStdString(address), askPasswordOnTerminal);
        serverlayout::createBook(server);
        std::printf("vorn-newdb: created the book in the %s\n", server.book().toUtf8().constData());
        return 0;
    } catch (const DataError& error) {
        std::fprintf(stderr, "vorn-newdb: %s\n", error.text.toUtf8().constData());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // After "--" the next argument is the file, whatever it looks like ("--", "-x").
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool optionsEnded = !arguments.empty() && arguments[0] == "--";
    if (optionsEnded)
        arguments.erase(arguments.begin());
    const std::string first = arguments.empty() ? "" : arguments[0];
    if (!optionsEnded && arguments.size() == 1 && (first == "-h" || first == "--help")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (!optionsEnded && arguments.size() == 1 && (first == "-v" || first == "--version")) {
        std::puts("vorn-newdb " VORN_VERSION);
        return 0;
    }
    if (arguments.size() > 1 || (!optionsEnded && first.size() > 1 && first[0] == '-')) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!optionsEnded && isServerAddress(QString::fromStdString(first)))
        return createServerBook(first);
    const std::string path = arguments.empty() ? "INVENTORY.MDB" : first;
    const std::string failure = schema::createDatabase(path);
    if (!failure.empty()) {
        std::fprintf(stderr, "vorn-newdb: %s\n", failure.c_str());
        return 1;
    }
    std::printf("vorn-newdb: created %s\n", path.c_str());
    return 0;
}
