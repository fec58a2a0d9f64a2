#!/usr/bin/env python3
"""Loads batches into real databases and reads them back: SQL batches into SQLite 3 (the
sqlite3 shell, a database file in a temporary directory) and into PostgreSQL (psql, in a
throwaway cluster that pg_virtualenv starts for this run and drops after it), TSV batches into
PostgreSQL with psql's \\copy. Every load must succeed; each table must have the columns and
types the batch declares; and each must hold every row of the CSV batch of the same seed, with
the same values.

    check_databases.py PROGRAM

Without sqlite3, psql or pg_virtualenv it fails: a database that cannot be reached is a
failure, not a reason to skip.
"""

import collections
import csv
import io
import os
import shutil
import signal
import subprocess
import sys
import tempfile

# Reading check_batch.py beside this one leaves no compiled copy in the source tree.
sys.dont_write_bytecode = True
from check_batch import ALL_FIELDS, DEFAULT_FIELDS, ODD_ORDER, REVERSED, ROWS_PER_INSERT, \
    batch, differences, fields_option, read_csv, typed

TOOLS = {"sqlite3": "sqlite3", "psql": "postgresql", "pg_virtualenv": "postgresql-common"}
# Each command's deadline, and the whole run's inside pg_virtualenv, generous for a slow machine.
COMMAND_SECONDS = 60
CLUSTER_SECONDS = 240


class Failed(Exception):
    """A failure that ends the case it happens in."""


def column_type(field):
    return {"id": "bigint", "birth_date": "date"}.get(field, "text")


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


class Sqlite:
    name = "sqlite"

    def __init__(self, directory):
        self.file = os.path.join(directory, "batches.sqlite")

    def load(self, sql, what):
        """Runs `sql` in the sqlite3 shell; -bail makes the first error end it, failing."""
        run(["sqlite3", "-bail", "-batch", self.file], f"sqlite3 < {what}", sql)
        return None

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

    def load(self, sql, what):
        """Runs `sql` in psql; the command tags it prints, one a line."""
        return self.psql(f"psql < {what}", sql, "-f", "-").split("\n")[:-1]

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


def expected_rows(program, seed, count, fields):
    """The identities of the CSV batch of `seed`, as lists of values in the order of `fields`."""
    records = read_csv(batch(program, count, "-F", "csv", fields_option(fields), "--seed", seed),
                       fields)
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


def check_appended(program, database):
    """An SQL batch of the default fields creates its --table, and one of --no-header appends
    to it; the table holds both batches' rows, in no particular order, which its rows lack."""
    batches = [("31", 1500, []), ("32", 1200, ["--no-header"])]
    expected = []
    for seed, count, header in batches:
        sql = batch(program, count, "-F", "sql", "--table=appended", "--seed", seed, *header)
        tags = database.load(sql, f"sql --table=appended --seed {seed} {' '.join(header)}")
        wanted = ["BEGIN", *([] if header else ["CREATE TABLE"]), *inserts(count), "COMMIT"]
        if tags is not None and tags != wanted:
            raise Failed(f"{database.name}: appended: the statements did {tags}, not {wanted}")
        expected += expected_rows(program, seed, count, DEFAULT_FIELDS)
    same_columns(database, "appended", DEFAULT_FIELDS)
    rows = table_rows(database, "appended", DEFAULT_FIELDS, order=None)
    same_rows(f"{database.name}: appended", DEFAULT_FIELDS, sorted(rows), sorted(expected))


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


def checks(program):
    """Every case against both databases, inside pg_virtualenv's cluster."""
    if not os.environ.get("PGHOST"):
        sys.exit("check_databases.py: no PGHOST: not run inside pg_virtualenv")
    failures = []
    with tempfile.TemporaryDirectory() as directory:
        postgres = Postgres()
        databases = [Sqlite(directory), postgres]
        cases = [(check_sql_load, database, case) for database in databases for case in SQL_LOADS]
        cases += [(check_appended, database) for database in databases]
        cases += [(check_tsv_copy, postgres, case) for case in TSV_COPIES]
        for check, *args in cases:
            try:
                check(program, *args)
            except Failed as failure:
                failures.append(str(failure))
        version = postgres.query("SHOW server_version")[1:]
    if failures:
        sys.exit("\n".join(failures))
    print(f"every batch loaded whole into SQLite and PostgreSQL {version[0][0]}")


def main():
    if sys.argv[1:2] == ["--in-cluster"]:
        return checks(sys.argv[2])
    program = sys.argv[1]
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        sys.exit(f"check_databases.py: cannot reach the databases without "
                 f"{', '.join(missing)}: install the Debian packages "
                 f"{' '.join(TOOLS[tool] for tool in missing)} (tools/run-tests does)")
    # -t keeps the cluster in a temporary directory even for root, so that two runs at once do
    # not meet in /etc/postgresql. On a deadline pg_virtualenv gets SIGTERM, on which it drops
    # the cluster.
    command = ["pg_virtualenv", "-t", sys.executable, os.path.abspath(__file__), "--in-cluster",
               program]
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
