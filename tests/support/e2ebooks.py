"""Books for the end-to-end tests: a file made by vorn-newdb, written and read with sqlite3, or a
database of its own on the run's PostgreSQL server (VORN_PG_STATE names its socket folder), made by
vorn-newdb, written and read with psql (the values as psql variables, quoted as literals), so that
one case runs on both with the same figures. SQL takes '?' marks on both; the row key column is
key_column(book)."""
import atexit
import os
import sqlite3
import subprocess
import sys

SEPARATOR = "\x1f"
RECORD_SEPARATOR = "\x1e"  # a value may hold line breaks


def server_folder():
    """The socket folder of the run's server, or None where the run has none."""
    state = os.environ.get("VORN_PG_STATE", "")
    if not state or not os.path.exists(state):
        return None
    with open(state, encoding="utf-8") as file:
        return file.read().strip()


def file_book(newdb, folder):
    database = os.path.join(folder, "INVENTORY.MDB")
    subprocess.run([newdb, database], check=True, capture_output=True)
    return database


def server_book(newdb, folder, name, owner="postgres", password=None):
    """A new database NAME on the server at the socket folder, holding what vorn-newdb makes; owned
    by the role, and reached as it (its password, where it logs in by one, given to vorn-newdb in
    PGPASSWORD). It is dropped when the script ends."""
    subprocess.run(_psql(folder, "postgres") + ["-c", f"CREATE DATABASE {name} OWNER {owner}"], check=True,
                   capture_output=True)
    atexit.register(_drop, folder, name)
    address = f"postgresql:///{name}?host={folder}&port=5432&user={owner}"
    environment = dict(os.environ, PGPASSWORD=password) if password else None
    subprocess.run([newdb, address], check=True, capture_output=True, env=environment)
    return address


def key_column(book):
    return "vorn_key" if book.startswith("postgresql:") else "rowid"


def run(book, sql, rows=((),)):
    """Runs the SQL once for each row of values; returns the rows the last run read, as tuples of
    texts (NULL as None on a file, as the empty text on a server)."""
    if not book.startswith("postgresql:"):
        with sqlite3.connect(book) as db:
            found = []
            for values in rows:
                found = db.execute(sql, values).fetchall()
            return found
    folder = book.split("host=")[1].split("&")[0]
    name = book.split("///")[1].split("?")[0]
    found = []
    for values in rows:
        parts = sql.split("?")
        assert len(parts) == len(values) + 1, sql
        statement = parts[0]
        arguments = _psql(folder, name) + ["-At", "-F", SEPARATOR, "-R", RECORD_SEPARATOR]
        for number, value in enumerate(values):
            arguments += ["-v", f"v{number}={value}"]
            statement += f":'v{number}'" + parts[number + 1]
        done = subprocess.run(arguments, input=(statement + ";\n").encode(), check=True,
                              capture_output=True)
        text = done.stdout.decode()
        found = [tuple(record.split(SEPARATOR)) for record in text[:-1].split(RECORD_SEPARATOR)] if text else []
    return found


def _drop(folder, name):
    # Each database is a copy of the template of hundreds of files: a run that kept them all made
    # the server's stop take minutes. A server already stopped takes them with it.
    subprocess.run(_psql(folder, "postgres") + ["-c", f"DROP DATABASE IF EXISTS {name} WITH (FORCE)"],
                   capture_output=True)


def _psql(folder, database):
    return ["psql", "-h", folder, "-p", "5432", "-U", "postgres", "-d", database, "-q", "-v",
            "ON_ERROR_STOP=1"]


def on_server():
    """Whether this run of a script is its server book's: the e2e_..._server entries of CTest set
    VORN_E2E_BOOK=server, and the same script then works on a book on the run's server."""
    return os.environ.get("VORN_E2E_BOOK") == "server"


def new_book(script, newdb, folder):
    """The book a run of the script works on: INVENTORY.MDB made in the folder, or on_server() a new
    database of the script's own on the run's server. Where that run finds no server it ends with
    CTest's skip status (77), or fails where VORN_REQUIRE_FIXTURES=1 (as CI runs)."""
    if not on_server():
        return file_book(newdb, folder)
    server = server_folder()
    if not server:
        print(f"{script}: no PostgreSQL server for the tests: the server book's run left out")
        sys.exit(1 if os.environ.get("VORN_REQUIRE_FIXTURES") == "1" else 77)
    return server_book(newdb, server, f"e2e_{script}_{os.getpid()}")


def book_tools():
    """The tools run() needs beside the desktop's, for session()'s check."""
    return ("psql",) if on_server() else ()
