#!/usr/bin/env python3
"""Loads batches into real databases and reads them back: SQL batches into SQLite 3 (the
sqlite3 shell, a database file in a temporary directory) and into PostgreSQL (psql, in a
throwaway cluster that pg_virtualenv starts for this run and drops after it), psql batches
into PostgreSQL from a file and through a pipe, whole, as shards put together and as slices one
after another, and TSV batches into PostgreSQL with psql's \\copy. Every load must succeed;
each table must have the columns and types the batch declares; and each must hold every row of
the CSV batch of the same seed, with the same values. A batch loaded again fails on its key and
leaves the table as it was, and a batch that follows on from the last id appends to it, seeded
or not. And --table refuses every word that either database reserves, as the SQLite library
and the PostgreSQL server tell their words, and no other; and every name of the server's own
catalog.

    check_databases.py PROGRAM PRINT_TABLES

PRINT_TABLES is the test helper that prints the program's fields and lists (check_batch.py).

Without sqlite3, psql or pg_virtualenv it fails: a database that cannot be reached is a
failure, not a reason to skip.
"""

import collections
import concurrent.futures
import csv
import ctypes
import functools
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

# Reading check_batch.py beside this one leaves no compiled copy in the source tree.
sys.dont_write_bytecode = True
from check_batch import ALL_FIELDS, DEFAULT_FIELDS, KINDS, ODD_ORDER, REVERSED, ROWS_PER_INSERT, \
    batch, differences, fields_option, read_csv, read_tables, typed

TOOLS = {"sqlite3": "sqlite3", "psql": "postgresql", "pg_virtualenv": "postgresql-common"}
# Each command's deadline, and the whole run's inside pg_virtualenv, generous for a slow machine.
COMMAND_SECONDS = 60
CLUSTER_SECONDS = 240
# The commands of one check that run at once, where it runs many.
AT_ONCE = 4


class Failed(Exception):
    """A failure that ends the case it happens in."""


def column_type(field):
    return {"integer": "bigint", "date": "date", "text": "text"}[KINDS[field]]


def column_key(field):
    return "primary key" if field == "id" else "not null"


def run(command, what, input_text="", env=None):
    """Standard output of `command`, which must succeed and write nothing to standard error."""
    try:
        result = subprocess.run(command, input=input_text.encode(), capture_output=True,
                                timeout=COMMAND_SECONDS, env=env)
    except subprocess.TimeoutExpired:
        raise Failed(f"{what}: no end after {COMMAND_SECONDS} s") from None
    if result.returncode != 0 or result.stderr:
        raise Failed(f"{what}: exit status {result.returncode}, standard error:\n"
                     f"{result.stderr.decode(errors='replace')[:2000]}")
    return result.stdout.decode()


def attempt(command, what, input_text="", env=None):
    """The exit status and standard error of `command`, which may fail."""
    try:
        result = subprocess.run(command, input=input_text.encode(), capture_output=True,
                                timeout=COMMAND_SECONDS, env=env)
    except subprocess.TimeoutExpired:
        raise Failed(f"{what}: no end after {COMMAND_SECONDS} s") from None
    return result.returncode, result.stderr.decode(errors="replace")


def fails(command, what, input_text="", env=None):
    """Standard error of `command`, which must fail."""
    status, error = attempt(command, what, input_text, env)
    if status == 0:
        raise Failed(f"{what}: succeeded, which it must not")
    return error


def told_seed(command, what):
    """Standard output of `command`, a batch with --verbose, and the seed it tells: its
    standard error must be that one line and nothing else."""
    try:
        result = subprocess.run(command, capture_output=True, timeout=COMMAND_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failed(f"{what}: no end after {COMMAND_SECONDS} s") from None
    told = re.fullmatch(rb"vorlix: seed ([0-9]+)\n", result.stderr)
    if result.returncode != 0 or not told:
        raise Failed(f"{what}: exit status {result.returncode}, standard error "
                     f"{result.stderr[:500]!r}, not one line telling the seed")
    return result.stdout.decode(), told.group(1).decode()


def each(function, items):
    """function(item) for each of `items`, AT_ONCE at a time, in their order."""
    with concurrent.futures.ThreadPoolExecutor(AT_ONCE) as pool:
        return list(pool.map(function, items))


class Sqlite:
    name = "sqlite"

    def __init__(self, directory):
        self.file = os.path.join(directory, "batches.sqlite")

    # The error of a row whose id is in the table already.
    key_error = "UNIQUE constraint failed: "
    # The status of a load that an error ended.
    error_status = 1

    def load(self, sql, what):
        """Runs `sql` in the sqlite3 shell; -bail makes the first error end it, failing."""
        run(["sqlite3", "-bail", "-batch", self.file], f"sqlite3 < {what}", sql)
        return None

    def attempt(self, sql, what, bail=True):
        """The status and standard error of `sql` run in the shell, with -bail or without."""
        return attempt(["sqlite3", *(["-bail"] if bail else []), "-batch", self.file],
                       f"sqlite3 < {what}", sql)

    def query(self, sql):
        """The rows of a query, as CSV with a header line."""
        text = run(["sqlite3", "-bail", "-batch", "-csv", "-header", self.file, sql],
                   f"sqlite3: {sql}")
        return list(csv.reader(io.StringIO(text, newline=""), strict=True))

    def columns(self, table):
        return self.query(f"SELECT name, lower(type), CASE WHEN pk > 0 THEN 'primary key' "
                          f"WHEN \"notnull\" THEN 'not null' ELSE 'null' END "
                          f"FROM pragma_table_info('{table}') ORDER BY cid")[1:]

    def good_values(self, table):
        """How many rows hold an integer id and a date that SQLite reads as that date."""
        return self.query(f"SELECT count(*) FROM {table} "
                          f"WHERE typeof(id) = 'integer' AND date(birth_date) IS birth_date")


class Postgres:
    name = "postgresql"
    # Dates written as YYYY-MM-DD whatever the server's default.
    env = dict(os.environ, PGDATESTYLE="ISO")

    def psql(self, what, script, *options):
        """psql with no psqlrc, stopping at the first error with a non-zero status."""
        return run(["psql", "-X", "-v", "ON_ERROR_STOP=1", *options], what, script, self.env)

    key_error = "duplicate key value violates unique constraint"
    # psql's status when a script's error stops it, with ON_ERROR_STOP set.
    error_status = 3

    def load(self, sql, what):
        """Runs `sql` in psql; the command tags it prints, one a line."""
        return self.psql(f"psql < {what}", sql, "-f", "-").split("\n")[:-1]

    def attempt(self, sql, what):
        """The status and standard error of `sql` run in psql, stopping at the first error."""
        return attempt(["psql", "-X", "-v", "ON_ERROR_STOP=1", "-f", "-"], f"psql < {what}", sql,
                       self.env)

    def query(self, sql):
        return list(csv.reader(io.StringIO(self.psql(f"psql: {sql}", "", "-q", "--csv", "-c",
                                                     sql), newline=""), strict=True))

    def columns(self, table):
        return self.query(
            "SELECT c.column_name, c.data_type, CASE WHEN EXISTS (SELECT FROM "
            "information_schema.table_constraints t JOIN information_schema.key_column_usage k "
            "USING (constraint_schema, constraint_name, table_name) WHERE t.table_name = "
            "c.table_name AND t.constraint_type = 'PRIMARY KEY' AND k.column_name = "
            "c.column_name) THEN 'primary key' WHEN c.is_nullable = 'NO' THEN 'not null' "
            "ELSE 'null' END FROM information_schema.columns c WHERE c.table_schema = "
            f"current_schema() AND c.table_name = '{table}' ORDER BY c.ordinal_position")[1:]

    def good_values(self, table):
        """How many rows hold a date to which a day adds as to a date; an error unless the
        column is a date."""
        return self.query(f"SELECT count(*) FROM {table} WHERE pg_typeof(birth_date + 1) = "
                          f"'date'::regtype AND (birth_date + 1) - birth_date = 1")


def inserts(count):
    """The command tags of INSERTs of `count` rows, as many in each as fit."""
    full, rest = divmod(count, ROWS_PER_INSERT)
    return [f"INSERT 0 {ROWS_PER_INSERT}"] * full + ([f"INSERT 0 {rest}"] if rest else [])


def expected_rows(program, seed, count, fields, *options):
    """The identities of the CSV batch of `seed`, as lists of values in the order of `fields`."""
    records = read_csv(batch(program, count, "-F", "csv", fields_option(fields), "--seed", seed,
                             *options), fields)
    return [[record[field] for field in fields] for record in records]


def table_rows(database, table, fields, order="id"):
    rows = database.query(f"SELECT {', '.join(fields)} FROM {table}"
                          + (f" ORDER BY {order}" if order else ""))
    if rows[:1] != [fields]:
        raise Failed(f"{database.name}: {table}: the query's columns {rows[:1]}, not {fields}")
    return [[typed(fields, row)[field] for field in fields] for row in rows[1:]]


def same_rows(where, fields, rows, expected):
    if len(rows) != len(expected):
        raise Failed(f"{where}: {len(rows)} rows, not {len(expected)}")
    for number, (row, wanted) in enumerate(zip(rows, expected), 1):
        if row != wanted:
            raise Failed(f"{where}: row {number}: "
                         f"{differences(dict(zip(fields, row)), dict(zip(fields, wanted)))}")


def same_columns(database, table, fields):
    """The table that a batch created has the columns of its fields, in their order, typed."""
    columns = database.columns(table)
    wanted = [[field, column_type(field), column_key(field)] for field in fields]
    if columns != wanted:
        raise Failed(f"{database.name}: {table}: columns {columns}, not {wanted}")


def same_contents(database, table, fields, count, expected):
    """The table holds `expected` whole, ordered by id, ids from 1 to `count`."""
    where = f"{database.name}: {table}"
    counts = database.query(f"SELECT count(*), count(DISTINCT id), min(id), max(id) "
                            f"FROM {table}")[1:]
    if counts != [[str(count), str(count), "1", str(count)]]:
        raise Failed(f"{where}: count(*), count(DISTINCT id), min(id) and max(id) are "
                     f"{counts}, not {count}, {count}, 1 and {count}")
    same_rows(where, fields, table_rows(database, table, fields), expected)


# SQL batches of every field, loaded as they come: the default table and two of --table, across
# the boundary of one INSERT (rows 1,000 and 1,001) and of two.
SqlLoad = collections.namedtuple("SqlLoad", "table seed count fields")
SQL_LOADS = [
    SqlLoad(None, "21", 2500, ODD_ORDER),
    SqlLoad("exactly_1000", "22", 1000, ALL_FIELDS),
    SqlLoad("one_past_1000", "23", 1001, REVERSED),
]


def check_sql_load(program, database, case):
    table = case.table or "identities"
    sql = batch(program, case.count, "-F", "sql", fields_option(case.fields), "--seed", case.seed,
                *([f"--table={case.table}"] if case.table else []))
    tags = database.load(sql, f"sql --seed {case.seed} -n {case.count}")
    wanted = ["BEGIN", "CREATE TABLE", *inserts(case.count), "COMMIT"]
    if tags is not None and tags != wanted:
        raise Failed(f"{database.name}: {table}: the statements did {tags}, not {wanted}")
    same_columns(database, table, case.fields)
    good = database.good_values(table)[1:]
    if good != [[str(case.count)]]:
        raise Failed(f"{database.name}: {table}: {good} rows with a good id and date, "
                     f"not {case.count}")
    same_contents(database, table, case.fields, case.count,
                  expected_rows(program, case.seed, case.count, case.fields))


def statements(form, count, header=True):
    """The command tags of a batch of `count` rows in `form` (sql or psql) as psql prints them:
    its transaction, its CREATE TABLE when it has a header, and its INSERTs or its one COPY."""
    rows = inserts(count) if form == "sql" else [f"COPY {count}"]
    return ["BEGIN", *(["CREATE TABLE"] if header else []), *rows, "COMMIT"]


def check_appended(program, database, form):
    """A batch of the default fields creates its --table, and batches of --no-header whose ids
    follow on from it (--first) append to it; the last of them has no seed, draws one, which
    --verbose tells, and still starts at its --first, so that its ids are its own. The table
    holds every batch's rows."""
    table = "appended" if form == "sql" else f"appended_{form}"
    batches = [("31", 1500, []), ("32", 1200, ["--no-header", "--first=1501"]),
               (None, 800, ["--no-header", "--first=2701"])]
    fields = ["id", *DEFAULT_FIELDS]
    expected = []
    for seed, count, options in batches:
        command = [program, "-n", str(count), "-F", form, f"--table={table}", *options]
        what = " ".join(command[1:])
        if seed:
            text = batch(program, count, *command[3:], "--seed", seed)
            what += f" --seed {seed}"
        else:
            text, seed = told_seed([*command, "--verbose"], f"{what} --verbose")
            what += f" --verbose (seed {seed})"
        tags = database.load(text, what)
        wanted = statements(form, count, header=not options)
        if tags is not None and tags != wanted:
            raise Failed(f"{database.name}: {table}: the statements did {tags}, not {wanted}")
        expected += expected_rows(program, seed, count, fields, *options[1:])
    same_columns(database, table, fields)
    same_contents(database, table, fields, len(expected), expected)


# A batch loaded over rows that it repeats: the same batch again, and a longer batch of the
# same seed over a shorter one, the first INSERT of which repeats the shorter one's rows and
# the others do not (one COPY in a psql batch).
Reload = collections.namedtuple("Reload", "form table seed before again")
RELOADS = [
    Reload("sql", "loaded_twice", "61", 2500, 2500),
    Reload("sql", "loaded_over_a_shorter_one", "62", 1000, 2500),
    Reload("psql", "copied_twice", "63", 2500, 2500),
    Reload("psql", "copied_over_a_shorter_one", "64", 1000, 2500),
]


def check_reloaded(program, database, case):
    """The second load fails on the key: psql with ON_ERROR_STOP stops with status 3 and
    sqlite3 -bail with 1, at the first row whose id the table holds, and the batch's
    transaction commits nothing. The table keeps the rows it had and no others."""
    fields = ["id", *DEFAULT_FIELDS]

    def text(count):
        return batch(program, count, "-F", case.form, f"--table={case.table}", "--seed",
                     case.seed)

    database.load(text(case.before), f"{case.form} -n {case.before} --table={case.table}")
    what = f"{case.form} -n {case.again} --table={case.table}, loaded over -n {case.before}"
    status, error = database.attempt(text(case.again), what)
    if status != database.error_status or database.key_error not in error:
        raise Failed(f"{database.name}: {what}: exit status {status}, not "
                     f"{database.error_status} with '{database.key_error}', standard error:\n"
                     f"{error[:1000]}")
    same_contents(database, case.table, fields, case.before,
                  expected_rows(program, case.seed, case.before, fields))


def check_sqlite_goes_on_without_bail(program, sqlite):
    """Why SQLite is loaded with sqlite3 -bail: without it the shell goes on after the INSERT
    that fails on the key, and the batch's COMMIT commits the INSERTs after it. A longer batch
    of one seed loaded over a shorter one then leaves in every row past the shorter one."""
    fields = ["id", *DEFAULT_FIELDS]
    seed, before, again = "65", 1000, 2500

    def text(count):
        return batch(program, count, "-F", "sql", "--table=without_bail", "--seed", seed)

    sqlite.load(text(before), f"sql -n {before} --table=without_bail")
    status, error = sqlite.attempt(text(again), f"sql -n {again}, without -bail", bail=False)
    if sqlite.key_error not in error:
        raise Failed(f"sqlite: sql -n {again} without -bail: status {status}, no "
                     f"'{sqlite.key_error}' in:\n{error[:1000]}")
    same_contents(sqlite, "without_bail", fields, again,
                  expected_rows(program, seed, again, fields))


def piped(producer, consumer, what, env=None):
    """Runs `producer | consumer`; the consumer's standard output. Both must succeed and the
    consumer write nothing to standard error."""
    with subprocess.Popen(producer, stdout=subprocess.PIPE) as writer:
        try:
            result = subprocess.run(consumer, stdin=writer.stdout, capture_output=True,
                                    timeout=COMMAND_SECONDS, env=env)
            writer.stdout.close()
            writer.wait(timeout=COMMAND_SECONDS)
        except subprocess.TimeoutExpired:
            writer.kill()
            raise Failed(f"{what}: no end after {COMMAND_SECONDS} s") from None
    if writer.returncode != 0 or result.returncode != 0 or result.stderr:
        raise Failed(f"{what}: exit statuses {writer.returncode} and {result.returncode}, "
                     f"standard error:\n{result.stderr.decode(errors='replace')[:2000]}")
    return result.stdout.decode()


# psql batches loaded as docs/scripts-and-databases.md loads them: from the program through a
# pipe, and from a file with -f. Fields None: the default ones, id first.
PsqlLoad = collections.namedtuple("PsqlLoad", "table seed count fields how")
PSQL_LOADS = [
    PsqlLoad("piped", "71", 2500, None, "pipe"),
    PsqlLoad("from_a_file", "72", 1001, ODD_ORDER, "file"),
]


def check_psql_load(program, postgres, directory, case):
    fields = case.fields or ["id", *DEFAULT_FIELDS]
    command = [program, "-n", str(case.count), "-F", "psql", "--seed", case.seed,
               f"--table={case.table}", *([fields_option(case.fields)] if case.fields else [])]
    psql = ["psql", "-X", "-v", "ON_ERROR_STOP=1"]
    if case.how == "pipe":
        what = f"{' '.join(command[1:])} | psql"
        tags = piped(command, psql, what, postgres.env)
    else:
        path = os.path.join(directory, f"{case.table}.psql")
        with open(path, "w", encoding="ascii") as file:
            file.write(batch(program, *command[2:]))
        what = f"psql -f {' '.join(command[1:])}"
        tags = run([*psql, "-f", path], what, env=postgres.env)
    wanted = statements("psql", case.count)
    if tags.split("\n")[:-1] != wanted:
        raise Failed(f"{what}: the statements did {tags.split()}, not {wanted}")
    same_columns(postgres, case.table, fields)
    good = postgres.good_values(case.table)[1:]
    if good != [[str(case.count)]]:
        raise Failed(f"{what}: {good} rows with a good date, not {case.count}")
    same_contents(postgres, case.table, fields, case.count,
                  expected_rows(program, case.seed, case.count, fields))


def check_psql_pieces(program, postgres):
    """A psql batch made in pieces: its shards put together are the whole batch, byte for byte,
    and load as it does; its slices (--first), the first with the CREATE TABLE and the others
    with --no-header, are each a script of their own and load one after another into one table.
    Both tables hold the whole batch."""
    seed, count, shards = "81", 2500, 4
    fields = ["id", *DEFAULT_FIELDS]
    expected = expected_rows(program, seed, count, fields)
    whole = batch(program, count, "-F", "psql", "--seed", seed, "--table=sharded")
    parts = [batch(program, count, "-F", "psql", "--seed", seed, "--table=sharded",
                   f"--shard={k}/{shards}") for k in range(1, shards + 1)]
    if "".join(parts) != whole:
        raise Failed(f"psql: the {shards} shards put together are not the whole batch")
    tags = postgres.load("".join(parts), f"psql, {shards} shards put together")
    if tags != statements("psql", count):
        raise Failed(f"psql: the shards put together did {tags}, not {statements('psql', count)}")
    same_contents(postgres, "sharded", fields, count, expected)
    for first, size in [(1, 1000), (1001, 1000), (2001, 500)]:
        options = [f"--first={first}", *(["--no-header"] if first > 1 else [])]
        text = batch(program, size, "-F", "psql", "--seed", seed, "--table=sliced", *options)
        tags = postgres.load(text, f"psql -n {size} {' '.join(options)}")
        if tags != statements("psql", size, header=first == 1):
            raise Failed(f"psql -n {size} {' '.join(options)}: the statements did {tags}")
    same_contents(postgres, "sliced", fields, count, expected)


# TSV batches copied into tables made here, whose columns are thus not the batch's to check: the
# columns in the table's order and the TSV's fields in another; without a header line, and with
# one that COPY matches against the column list.
TsvCopy = collections.namedtuple("TsvCopy", "table header options")
TSV_COPIES = [
    TsvCopy("copied", False, ""),
    TsvCopy("copied_with_header", True, " WITH (FORMAT text, HEADER match)"),
]


def check_tsv_copy(program, postgres, case):
    seed, count = "41", 2500
    columns = ", ".join(f"{field} {column_type(field)} {column_key(field)}"
                        for field in ALL_FIELDS)
    postgres.psql(f"CREATE TABLE {case.table}", "", "-q", "-c",
                  f"CREATE TABLE {case.table} ({columns})")
    tsv = batch(program, count, "-F", "tsv", fields_option(ODD_ORDER), "--seed", seed,
                *([] if case.header else ["--no-header"]))
    script = f"\\copy {case.table} ({', '.join(ODD_ORDER)}) FROM STDIN{case.options}\n" \
             f"{tsv}\\.\n"
    tags = postgres.load(script, f"\\copy {case.table} FROM STDIN")
    if tags != [f"COPY {count}"]:
        raise Failed(f"\\copy {case.table}: {tags}, not COPY {count}")
    same_contents(postgres, case.table, ALL_FIELDS, count,
                  expected_rows(program, seed, count, ALL_FIELDS))


def check_tsv_header_order(program, postgres):
    """HEADER match, with which docs/scripts-and-databases.md copies a TSV file, refuses a file
    whose header line names the columns in another order than the column list, and copies
    nothing."""
    columns = ", ".join(f"{field} {column_type(field)} {column_key(field)}"
                        for field in ALL_FIELDS)
    postgres.psql("CREATE TABLE header_order", "", "-q", "-c",
                  f"CREATE TABLE header_order ({columns})")
    tsv = batch(program, 10, "-F", "tsv", fields_option(ODD_ORDER), "--seed", "42")
    script = f"\\copy header_order ({', '.join(ALL_FIELDS)}) FROM STDIN " \
             f"WITH (FORMAT text, HEADER match)\n{tsv}\\.\n"
    status, error = postgres.attempt(script, "\\copy of a TSV in another order, HEADER match")
    mismatch = f'column name mismatch in header line field 1: got "{ODD_ORDER[0]}", ' \
               f'expected "{ALL_FIELDS[0]}"'
    if status != postgres.error_status or mismatch not in error:
        raise Failed(f"\\copy header_order, HEADER match: status {status}, not "
                     f"{postgres.error_status} with '{mismatch}':\n{error[:1000]}")
    counts = postgres.query("SELECT count(*) FROM header_order")[1:]
    if counts != [["0"]]:
        raise Failed(f"\\copy header_order: {counts} rows copied, not 0")


# Table names. The databases tell their own words: the SQLite library through
# sqlite3_keyword_name, the PostgreSQL server through pg_get_keywords(), whose category R is
# "reserved" and T "reserved (can be function or type)"; its other key words, U and C, can name
# a table.
SQLITE_LIBRARY = "libsqlite3.so.0"
POSTGRESQL_RESERVED = {"R", "T"}
# Names that neither database reserves, some of them near a word that one does.
PLAIN_NAMES = ["identities", "people_2", "selection", "users", "sqlite", "sqlite3", "_select",
               "Orders"]
# Names that SQLite keeps for itself, in any case.
SQLITE_INTERNAL_NAMES = ["sqlite_master", "SQLITE_x", "Sqlite_stat1"]
# Tables and views of PostgreSQL's catalog into which a batch is tried, and must fail to load.
CATALOG_LOADS = ["pg_attribute", "pg_class", "pg_database", "pg_namespace", "pg_proc",
                 "pg_roles", "pg_settings", "pg_tables", "pg_type", "pg_user"]
# How many of PostgreSQL's unreserved key words are loaded as table names into each database.
UNRESERVED_LOADS = 6


@functools.cache
def sqlite_keywords():
    """The keywords of the system's SQLite library, in upper case, and its version."""
    try:
        library = ctypes.CDLL(SQLITE_LIBRARY)
    except OSError as error:
        raise Failed(f"sqlite: cannot load {SQLITE_LIBRARY}: {error}") from None
    library.sqlite3_libversion.restype = ctypes.c_char_p
    library.sqlite3_keyword_name.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_char_p),
                                             ctypes.POINTER(ctypes.c_int)]
    words = set()
    for number in range(library.sqlite3_keyword_count()):
        name, size = ctypes.c_char_p(), ctypes.c_int()
        if library.sqlite3_keyword_name(number, ctypes.byref(name), ctypes.byref(size)) != 0:
            raise Failed(f"sqlite: sqlite3_keyword_name({number}) failed")
        words.add(ctypes.string_at(name, size.value).decode("ascii").upper())
    if not words:
        raise Failed(f"sqlite: {SQLITE_LIBRARY} tells no keywords")
    return words, library.sqlite3_libversion().decode()


@functools.cache
def postgresql_keywords(postgres):
    """Each key word of the server, in lower case, with its category."""
    rows = postgres.query("SELECT word, catcode FROM pg_get_keywords()")
    if rows[:1] != [["word", "catcode"]] or not {code for _, code in rows[1:]} >= \
            POSTGRESQL_RESERVED | {"U", "C"}:
        raise Failed(f"postgresql: pg_get_keywords() gave {rows[:5]}..., not words of the "
                     f"categories R, T, U and C")
    return dict(rows[1:])


def postgresql_reserved(postgres):
    """The reserved key words of the server, in upper case."""
    return {word.upper() for word, code in postgresql_keywords(postgres).items()
            if code in POSTGRESQL_RESERVED}


def table_verdict(program, name):
    """What the program says to --table=NAME on a batch of one identity: None when it writes the
    batch, else its usage error."""
    command = [program, "-n1", "-F", "sql", f"--table={name}"]
    what = " ".join(command[1:])
    try:
        result = subprocess.run(command, capture_output=True, timeout=COMMAND_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failed(f"{what}: no end after {COMMAND_SECONDS} s") from None
    if result.returncode == 0 and not result.stderr and result.stdout.startswith(b"BEGIN;\n"):
        return None
    if result.returncode == 2 and not result.stdout:
        return result.stderr.decode(errors="replace")
    raise Failed(f"{what}: exit status {result.returncode}, standard error "
                 f"{result.stderr[:500]!r}, standard output {result.stdout[:100]!r}")


def refusal(name, why):
    """The usage error of --table=NAME."""
    return f"vorlix: invalid table name '{name}': {why}\n" \
           f"Try 'vorlix --help' for more information.\n"


def keyword_refusal(name, sqlite_words, postgresql_words):
    """The usage error of --table=NAME where either database reserves NAME, naming those that
    do; None where neither does."""
    reserving = [database for database, words in [("SQLite", sqlite_words),
                                                  ("PostgreSQL", postgresql_words)]
                 if name.upper() in words]
    if not reserving:
        return None
    verb = "reserve" if len(reserving) > 1 else "reserves"
    return refusal(name, f"'{name}' is a word that {' and '.join(reserving)} {verb}")


def check_reserved_words_refused(program, postgres):
    """--table refuses each keyword of the SQLite library (in its upper case) and each reserved
    key word of the PostgreSQL server (in its lower case), with a message that names the
    databases that reserve it; and it takes PostgreSQL's other key words, each of these words
    with '_' after it, and plain names. A word missing from one of the program's lists, or one
    too many in a list among these names, shows as a message that differs."""
    sqlite_words, _ = sqlite_keywords()
    reserved = postgresql_reserved(postgres)
    names = sorted(sqlite_words) + sorted(postgresql_keywords(postgres))
    names += [name + "_" for name in names] + PLAIN_NAMES
    wrong = []
    for name, said in zip(names, each(lambda name: table_verdict(program, name), names)):
        wanted = keyword_refusal(name, sqlite_words, reserved)
        if said != wanted:
            wrong.append(f"--table={name}: {'taken' if said is None else repr(said)}, not "
                         f"{'taken' if wanted is None else repr(wanted)}")
    if wrong:
        raise Failed(f"--table: {len(wrong)} of {len(names)} names handled wrong:\n"
                     + "\n".join(wrong[:40]))


def check_reserved_words_do_not_load(program, postgres):
    """The refusal is needed: the batch of one identity into a table named by each reserved key
    word (the batch of the default table, the word in place of its name) does not load into
    PostgreSQL, the word a syntax error."""
    sql = batch(program, 1, "-F", "sql", "--seed", "51")
    if sql.count(" identities (") != 2:
        raise Failed(f"sql -n 1: not one CREATE TABLE and one INSERT of identities:\n{sql}")
    words = sorted(postgresql_reserved(postgres))

    def load(word):
        return fails(["psql", "-X", "-v", "ON_ERROR_STOP=1", "-f", "-"],
                     f"psql < sql -n 1 into {word}", sql.replace(" identities (", f" {word} ("),
                     postgres.env)

    wrong = [f"psql < sql -n 1 into {word}: not a syntax error at the word:\n{error[:500]}"
             for word, error in zip(words, each(load, words))
             if f'syntax error at or near "{word}"' not in error]
    if wrong:
        raise Failed("\n".join(wrong))


def check_sqlite_internal_names(program, sqlite):
    """--table refuses names beginning with sqlite_, in any case; SQLite refuses to create such
    a table even with its name quoted."""
    why = "names beginning with 'sqlite_', in any case, are reserved by SQLite"
    for name in SQLITE_INTERNAL_NAMES:
        said = table_verdict(program, name)
        if said != refusal(name, why):
            raise Failed(f"--table={name}: {'taken' if said is None else repr(said)}, not "
                         f"{refusal(name, why)!r}")
        statement = f'CREATE TABLE "{name}" (id integer);'
        error = fails(["sqlite3", "-bail", "-batch", sqlite.file], f"sqlite3: {statement}",
                      statement)
        if "reserved for internal use" not in error:
            raise Failed(f"sqlite3: {statement}: {error[:500]}")


def check_postgresql_catalog_names(program, postgres):
    """--table refuses the name of every table, view, index and sequence in the server's own
    schema pg_catalog, as it is and in upper case: the names beginning with pg_. The refusal is
    needed: PostgreSQL looks in pg_catalog first, so that a batch into one of the catalog's
    tables or views creates a table of its own and then inserts into the catalog's, which has no
    column id, and nothing loads."""
    why = "names beginning with 'pg_', in any case, are reserved by PostgreSQL"
    catalog = [name for [name] in postgres.query(
        "SELECT relname FROM pg_catalog.pg_class "
        "WHERE relnamespace = 'pg_catalog'::regnamespace ORDER BY relname")[1:]]
    if not set(CATALOG_LOADS) <= set(catalog):
        raise Failed(f"postgresql: pg_catalog holds {len(catalog)} relations, without "
                     f"{sorted(set(CATALOG_LOADS) - set(catalog))}")
    names = catalog + [name.upper() for name in catalog]
    wrong = [f"--table={name}: {'taken' if said is None else repr(said)}"
             for name, said in zip(names, each(lambda name: table_verdict(program, name), names))
             if said != refusal(name, why)]
    if wrong:
        raise Failed(f"--table: {len(wrong)} of the {len(names)} names of pg_catalog's "
                     f"relations not refused with {why!r}:\n" + "\n".join(wrong[:40]))
    sql = batch(program, 1, "-F", "sql", "--seed", "53")

    def load(name):
        return postgres.attempt(sql.replace(" identities (", f" {name} ("), f"sql -n 1 into {name}")

    wrong = [f"psql < sql -n 1 into {name}: status {status}, not {postgres.error_status}: "
             f"{error[:300]}"
             for name, (status, error) in zip(CATALOG_LOADS, each(load, CATALOG_LOADS))
             if status != postgres.error_status
             or f'column "id" of relation "{name}" does not exist' not in error]
    left = postgres.query("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = "
                          "current_schema() AND tablename LIKE 'pg\\_%'")[1:]
    if left != [["0"]]:
        wrong.append(f"postgresql: the failed loads left {left} tables named pg_... behind")
    if wrong:
        raise Failed("\n".join(wrong))


def check_unreserved_key_words_load(program, database, postgres):
    """A handful of PostgreSQL's unreserved key words that SQLite does not reserve either, spread
    over the alphabet: --table takes each, and the batch loads whole into the database."""
    sqlite_words, _ = sqlite_keywords()
    unreserved = sorted(word for word, code in postgresql_keywords(postgres).items()
                        if code not in POSTGRESQL_RESERVED and word.upper() not in sqlite_words)
    count = 3
    for word in unreserved[::len(unreserved) // UNRESERVED_LOADS][:UNRESERVED_LOADS]:
        sql = run([program, "-n", str(count), "-F", "sql", "--seed", "52", f"--table={word}"],
                  f"vorlix -n {count} -F sql --table={word}")
        tags = database.load(sql, f"sql --table={word}")
        wanted = ["BEGIN", "CREATE TABLE", *inserts(count), "COMMIT"]
        if tags is not None and tags != wanted:
            raise Failed(f"{database.name}: {word}: the statements did {tags}, not {wanted}")
        counts = database.query(f"SELECT count(*) FROM {word}")[1:]
        if counts != [[str(count)]]:
            raise Failed(f"{database.name}: {word}: count(*) is {counts}, not {count}")


def checks(program, helper):
    """Every case against both databases, inside pg_virtualenv's cluster."""
    if not os.environ.get("PGHOST"):
        sys.exit("check_databases.py: no PGHOST: not run inside pg_virtualenv")
    read_tables(helper)
    failures = []
    with tempfile.TemporaryDirectory() as directory:
        postgres = Postgres()
        databases = [Sqlite(directory), postgres]
        cases = [(check_sql_load, database, case) for database in databases for case in SQL_LOADS]
        cases += [(check_appended, database, "sql") for database in databases]
        cases += [(check_appended, postgres, "psql")]
        cases += [(check_reloaded, database, case) for database in databases for case in RELOADS
                  if case.form == "sql" or database is postgres]
        cases += [(check_sqlite_goes_on_without_bail, databases[0])]
        cases += [(check_psql_load, postgres, directory, case) for case in PSQL_LOADS]
        cases += [(check_psql_pieces, postgres)]
        cases += [(check_tsv_copy, postgres, case) for case in TSV_COPIES]
        cases += [(check_tsv_header_order, postgres)]
        cases += [(check_reserved_words_refused, postgres),
                  (check_reserved_words_do_not_load, postgres),
                  (check_sqlite_internal_names, databases[0]),
                  (check_postgresql_catalog_names, postgres)]
        cases += [(check_unreserved_key_words_load, database, postgres) for database in databases]
        for check, *args in cases:
            try:
                check(program, *args)
            except Failed as failure:
                failures.append(str(failure))
        version = postgres.query("SHOW server_version")[1:]
    if failures:
        sys.exit("\n".join(failures))
    print(f"every batch loaded whole into SQLite and PostgreSQL {version[0][0]}; --table refused "
          f"the keywords of SQLite {sqlite_keywords()[1]} and the reserved key words of "
          f"PostgreSQL, and took the others")


def main():
    if sys.argv[1:2] == ["--in-cluster"]:
        return checks(*sys.argv[2:4])
    program, helper = sys.argv[1:3]
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        sys.exit(f"check_databases.py: cannot reach the databases without "
                 f"{', '.join(missing)}: install the Debian packages "
                 f"{' '.join(TOOLS[tool] for tool in missing)} (tools/run-tests does)")
    # -t keeps the cluster in a temporary directory even for root, so that two runs at once do
    # not meet in /etc/postgresql. On a deadline pg_virtualenv gets SIGTERM, on which it drops
    # the cluster.
    command = ["pg_virtualenv", "-t", sys.executable, os.path.abspath(__file__), "--in-cluster",
               program, helper]
    cluster = subprocess.Popen(command, start_new_session=True)
    try:
        status = cluster.wait(timeout=CLUSTER_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(cluster.pid, signal.SIGTERM)
        try:
            cluster.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(cluster.pid, signal.SIGKILL)
        sys.exit(f"check_databases.py: no end after {CLUSTER_SECONDS} s")
    if status != 0:
        sys.exit(f"check_databases.py: {' '.join(command[:3])} ... exited with status {status}; "
                 f"what failed is above")


if __name__ == "__main__":
    main()
