#!/usr/bin/env python3
"""A PostgreSQL server of the test run's own, for the server book's tests.

    pgserver.py start STATE   initdb into a new temporary folder, start the server on a Unix
                              socket in that folder (no TCP), and write the folder's path to STATE
    pgserver.py stop STATE    stop that server at once and remove its folder and STATE
    pgserver.py halt STATE    stop that server as its administrator would (its sessions ended, its
                              data kept), for a test of a server that goes away
    pgserver.py resume STATE  start the halted server again on the same folder and data

The server refuses to run as root, and CI runs the tests as root: there the server runs as the
postgres user that Debian's postgresql package makes. The database "vorn_test" is made empty for
the tests, and a role "vorn_password" logs in with a password only (scram-sha-256), so the tests
can take the password paths; every other local connection is trusted. Without PostgreSQL's
programs the start reports CTest's skip status (77), and the tests that need the server skip.
"""
import glob
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

PORT = "5432"  # on a socket in a folder of its own, so no other server is in the way
PASSWORD_ROLE = "vorn_password"
# Known to the tests, never to the program: the password tests give it through a pass file.
PASSWORD = "kitchen-secret-7"


def binaries():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    return os.path.dirname(found[-1]) if found else None


def run_as(user, command, **options):
    if user:
        command = ["runuser", "-u", user, "--"] + command
    return subprocess.run(command, check=True, capture_output=True, text=True, **options)


def server_user():
    return "postgres" if os.geteuid() == 0 else None


def start_server(bin_dir, user, folder):
    options = f"-c listen_addresses='' -c unix_socket_directories='{folder}' -c port={PORT} -c fsync=off"
    run_as(user, [os.path.join(bin_dir, "pg_ctl"), "-D", os.path.join(folder, "data"), "-w", "-t", "60",
                  "-o", options, "-l", os.path.join(folder, "server.log"), "start"])


def start(state):
    bin_dir = binaries()
    if not bin_dir:
        print("pgserver: PostgreSQL is not installed (scripts/setup.sh --tests installs it)")
        return 77
    user = None
    if os.geteuid() == 0:
        try:
            pwd.getpwnam("postgres")
        except KeyError:
            print("pgserver: running as root, and there is no postgres user to run the server as")
            return 1
        user = "postgres"
    folder = tempfile.mkdtemp(prefix="vorn-pg-")
    os.chmod(folder, 0o755)
    if user:
        owner = pwd.getpwnam(user)
        os.chown(folder, owner.pw_uid, owner.pw_gid)
    data = os.path.join(folder, "data")
    try:
        run_as(user, [os.path.join(bin_dir, "initdb"), "-D", data, "-U", "postgres", "--auth-local=trust",
                      "--auth-host=reject", "-E", "UTF8", "--locale=C.UTF-8"])
        # The password role first: pg_hba.conf takes the first line that fits.
        hba = os.path.join(data, "pg_hba.conf")
        with open(hba, encoding="utf-8") as file:
            rules = file.read()
        with open(hba, "w", encoding="utf-8") as file:
            file.write(f"local all {PASSWORD_ROLE} scram-sha-256\n" + rules)
        start_server(bin_dir, user, folder)
        psql = ["psql", "-h", folder, "-p", PORT, "-U", "postgres", "-d", "postgres", "-v", "ON_ERROR_STOP=1",
                "-q"]
        run_as(user, psql + ["-c", "CREATE DATABASE vorn_test"])
        run_as(user, psql + ["-c", f"CREATE ROLE {PASSWORD_ROLE} LOGIN PASSWORD '{PASSWORD}'",
                             "-c", f"GRANT ALL ON DATABASE vorn_test TO {PASSWORD_ROLE}"])
    except subprocess.CalledProcessError as failure:
        print(f"pgserver: {' '.join(failure.cmd)} failed:\n{failure.stdout}{failure.stderr}")
        log = os.path.join(folder, "server.log")
        if os.path.exists(log):
            print(open(log, encoding="utf-8", errors="replace").read()[-2000:])
        stop_folder(folder)
        return 1
    with open(state, "w", encoding="utf-8") as file:
        file.write(folder + "\n")
    print(f"pgserver: PostgreSQL from {bin_dir} on the socket folder {folder}")
    return 0


def stop_folder(folder):
    bin_dir = binaries()
    data = os.path.join(folder, "data")
    if bin_dir and os.path.exists(os.path.join(data, "postmaster.pid")):
        user = "postgres" if os.geteuid() == 0 else None
        subprocess.run((["runuser", "-u", user, "--"] if user else [])
                       + [os.path.join(bin_dir, "pg_ctl"), "-D", data, "-m", "immediate", "-w", "stop"],
                       capture_output=True)
    shutil.rmtree(folder, ignore_errors=True)


def stop(state):
    if not os.path.exists(state):
        return 0
    with open(state, encoding="utf-8") as file:
        folder = file.read().strip()
    if folder.startswith(tempfile.gettempdir()):
        stop_folder(folder)
    os.remove(state)
    return 0


def started_folder(state):
    with open(state, encoding="utf-8") as file:
        folder = file.read().strip()
    if not folder.startswith(tempfile.gettempdir()):
        raise SystemExit(f"pgserver: {state} names no server of the test run")
    return folder


def halt(state):
    """Stops the server in its fast mode: every session is told so and ended, the data stays."""
    folder = started_folder(state)
    run_as(server_user(), [os.path.join(binaries(), "pg_ctl"), "-D", os.path.join(folder, "data"), "-m",
                           "fast", "-w", "-t", "60", "stop"])
    return 0


def resume(state):
    folder = started_folder(state)
    if os.path.exists(os.path.join(folder, "data", "postmaster.pid")):
        return 0  # running already
    start_server(binaries(), server_user(), folder)
    return 0


def main():
    commands = {"stop": stop, "halt": halt, "resume": resume}
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", *commands):
        print(__doc__)
        return 2
    if sys.argv[1] == "start":
        stop(sys.argv[2])  # a server left by a run that was killed
        return start(sys.argv[2])
    return commands[sys.argv[1]](sys.argv[2])


if __name__ == "__main__":
    sys.exit(main())
