"""Books for the end-to-end tests: a file made by vorn-newdb, written and read with sqlite3, or a
database of its own on the run's PostgreSQL server (VORN_PG_STATE names its socket folder), made by
vorn-newdb, written and read with psql (the values as psql variables, quoted as literals), so that
one case runs on both with the same figures. SQL takes '?' marks on both; the row key column is
key_column(book)."""
import os
import sqlite3
import subprocess

SEPARATOR = "\x1f"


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
    PGPASSWORD)."""
    subprocess.run(_psql(folder, "postgres") + ["-c", f"CREATE DATABASE {name} OWNER {owner}"], check=True,
                   capture_output=True)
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
        arguments = _psql(folder, name) + ["-At", "-F", SEPARATOR]
        for number, value in enumerate(values):
            arguments += ["-v", f"v{number}={value}"]
            statement += f":'v{number}'" + parts[number + 1]
        done = subprocess.run(arguments, input=(statement + ";\n").encode(), check=True,
                              capture_output=True)
        text = done.stdout.decode()
        found = [tuple(line.split(SEPARATOR)) for line in text.split("\n")[:-1]] if text else []
    return found


def _psql(folder, database):
    return ["psql", "-h", folder, "-p", "5432", "-U", "postgres", "-d", database, "-q", "-v",
            "ON_ERROR_STOP=1"]
