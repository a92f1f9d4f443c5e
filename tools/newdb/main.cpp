// vorn-newdb (newdb in the build tree): creates a fresh, empty INVENTORY.MDB, or the file named
// on the command line. It never overwrites a file that exists.
#include "schema.h"

#include <cstdio>
#include <string>

namespace {

const char usage[] = "Usage: vorn-newdb [OPTION] [FILE]\n"
                     "Creates a fresh, empty Vorn database file: FILE, or INVENTORY.MDB in the current\n"
                     "folder. A file that exists is never overwritten.\n"
                     "\n"
                     "  -h, --help     show this help and exit\n"
                     "  -v, --version  show the version and exit\n";

} // namespace

int main(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "-h" || first == "--help")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && (first == "-v" || first == "--version")) {
        std::puts("vorn-newdb " VORN_VERSION);
        return 0;
    }
    if (argc > 2 || (argc == 2 && first.size() > 1 && first[0] == '-')) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string path = argc == 2 ? first : "INVENTORY.MDB";
    const std::string failure = schema::createDatabase(path);
    if (!failure.empty()) {
        std::fprintf(stderr, "vorn-newdb: %s\n", failure.c_str());
        return 1;
    }
    std::printf("vorn-newdb: created %s\n", path.c_str());
    return 0;
}
