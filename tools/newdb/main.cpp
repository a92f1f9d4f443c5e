// newdb: creates a fresh, empty INVENTORY.MDB (or the file named on the command line).
#include "schema.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: newdb [FILE]\ncreates a fresh database file (default INVENTORY.MDB)\n");
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : "INVENTORY.MDB";
    const std::string failure = schema::createDatabase(path);
    if (!failure.empty()) {
        std::fprintf(stderr, "newdb: %s\n", failure.c_str());
        return 1;
    }
    std::printf("newdb: created %s\n", path.c_str());
    return 0;
}
