#pragma once

#include <string>

// The schema of a fresh INVENTORY.MDB in the newest layout version (data/tabledescription.h), recorded in
// PRAGMA user_version, so that a later program can recognise and upgrade an older file.
namespace schema {

// Creates the database file at path with the tables of the newest layout and the one empty heading
// row, readable
// and writable by its owner only (0600) whatever the umask. Refuses an existing file and a link of
// any kind, a dangling one included. Returns an empty string on success, else the reason.
std::string createDatabase(const std::string& path);

} // namespace schema
