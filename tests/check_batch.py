#!/usr/bin/env python3
"""Reads batches of the program back with Python's own csv and json parsers (JSON Lines a line
at a time, a json-array batch whole), TSV as PostgreSQL's COPY text format, SQL with a small
reader of its statements and a psql batch as its statements around the COPY text of its rows,
and checks every
identity: exactly the count asked for, the fields asked for in their order, every field in its
range, zip and area code from one city row, dates that exist, first names from the sex's own
list, both sexes when none is given, ids counting from 1 and e-mail addresses made of the
names and the id. A seeded batch must hold the same identities in every format and every order
of its fields. The fields, their kinds, the default fields of each format and the lookup lists
are the program's own, as the test helper PRINT_TABLES prints them from its tables.

    check_batch.py PROGRAM PRINT_TABLES
"""

import csv
import datetime
import io
import json
import random
import re
import subprocess
import sys

COUNT = 10_000
ROWS_PER_INSERT = 1000
SEED = "12"

# The program's fields, as read_tables() takes them from the helper's table before any check
# runs. The lists are filled in place, so that the default arguments and the tables of cases
# that name them, here and in check_databases.py, see the program's fields.
ALL_FIELDS = []
# The fields that csv and the other formats without a key write without --fields, in order.
DEFAULT_FIELDS = []
# Each format's default fields, by its name: sql and psql put the id first.
DEFAULT_FIELDS_OF = {}
# Each field's kind: text, integer or date.
KINDS = {}
# Every field, in an order that has nothing to do with the table's (the same on every run), and
# the table's backwards.
ODD_ORDER = []
REVERSED = []
LISTS = {}
# The formats, as the program's table has them.
FORMATS = []


def read_tables(helper):
    """Fills the fields and the lists above from what the helper prints."""
    result = subprocess.run([helper], capture_output=True, timeout=60)
    if result.returncode != 0 or result.stderr:
        sys.exit(f"{helper}: exit status {result.returncode}, standard error "
                 f"{result.stderr[:500]!r}")
    tables = json.loads(result.stdout)
    # The checks here are of the default data set, classic: its fields.
    ALL_FIELDS[:] = [field["name"] for field in tables["fields"] if "classic" in field["sets"]]
    KINDS.update({field["name"]: field["kind"] for field in tables["fields"]})
    DEFAULT_FIELDS_OF.update(tables["defaultFields"])
    DEFAULT_FIELDS[:] = DEFAULT_FIELDS_OF["csv"]
    if DEFAULT_FIELDS != [field["name"] for field in tables["fields"] if field["byDefault"]]:
        sys.exit(f"{helper}: the default fields of csv, {DEFAULT_FIELDS}, are not those that "
                 f"the table writes by default")
    ODD_ORDER[:] = random.Random(SEED).sample(ALL_FIELDS, len(ALL_FIELDS))
    REVERSED[:] = ALL_FIELDS[::-1]
    LISTS.update(tables["lists"])
    FORMATS[:] = tables["formats"]
    # Every format of rows has its reader here, and nothing here reads a format there is not.
    rows = {row["name"] for row in FORMATS if row["takesFields"]}
    if rows != set(READERS):
        sys.exit(f"{helper}: the formats of rows are {sorted(rows)}, the readers here "
                 f"{sorted(READERS)}: a format without its reader goes unchecked")
    for name, rows in LISTS.items():
        if not rows:
            sys.exit(f"{helper}: the list {name} is empty")


def batch(program, count, *args):
    """Standard output of `program -n count args`, which must succeed and say nothing else."""
    command = [program, "-n", str(count), *args]
    result = subprocess.run(command, capture_output=True, timeout=120)
    if result.returncode != 0 or result.stderr:
        sys.exit(f"{' '.join(command[1:])}: exit status {result.returncode}, "
                 f"standard error {result.stderr[:500]!r}")
    return result.stdout.decode("ascii")


def fields_option(fields):
    return "--fields=" + ",".join(fields)


HOUSE = re.compile(r"(\d+) (.+)")
# A version-4 UUID in lower case: its version nibble 4, its variant bits 10.
UUID = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")
PHONE = re.compile(r"(\(\d{3}\)) (\d+)-(\d+)")


class Checker:
    def __init__(self, lists=LISTS):
        self.firsts = {"male": set(lists["MaleFirstNameList"]),
                       "female": set(lists["FemaleFirstNameList"])}
        self.surnames = set(lists["SurnameList"])
        self.streets = set(lists["StreetList"])
        self.cards = {card.strip() for card in lists["CardNumberList"]}
        self.cities = set()
        for row in lists["CityList"]:
            area = row["areaCode"]
            city, rest = row["cityLine"].rsplit(", ", 1)
            state, zip_code = rest.split(" ")
            self.cities.add((city, state, zip_code, area))
        self.failures = []

    def fail(self, where, message):
        if len(self.failures) < 20:
            self.failures.append(f"{where}: {message}")

    def identity(self, where, record, fields, number, sex=None):
        """Identity `number` (from 1) of a batch of `fields`, which hold the default ones."""
        if list(record.keys()) != fields:
            return self.fail(where, f"fields {list(record.keys())}, not {fields}")
        kinds = [int if KINDS[field] == "integer" else str for field in fields]
        if [type(value) for value in record.values()] != kinds:
            field, value, kind = next((field, value, kind) for (field, value), kind in
                                      zip(record.items(), kinds) if type(value) is not kind)
            return self.fail(where, f"{field} {value!r} is not a "
                                    f"{'number' if kind is int else 'string'}")
        if "id" in record and record["id"] != number:
            self.fail(where, f"id {record['id']} is not the identity's number")
        if record["sex"] not in ("male", "female") or (sex and record["sex"] != sex):
            self.fail(where, f"sex {record['sex']!r}")
        elif record["first_name"] not in self.firsts[record["sex"]]:
            self.fail(where, f"first name {record['first_name']!r} is not {record['sex']}")
        if record["last_name"] not in self.surnames:
            self.fail(where, f"surname {record['last_name']!r}")
        # The identity's number in the address is what makes it unique in the batch.
        address = f"{record['first_name']}.{record['last_name']}.{number}@example.com".lower()
        if "email" in record and record["email"] != address:
            self.fail(where, f"email {record['email']!r}, not {address!r}")
        house = HOUSE.fullmatch(record["street"])
        if not house or not 100 <= int(house.group(1)) <= 3099 or house.group(2) not in self.streets:
            self.fail(where, f"street {record['street']!r}")
        phone = PHONE.fullmatch(record["phone"])
        if not phone or not 99 <= int(phone.group(2)) <= 999 or \
                not 999 <= int(phone.group(3)) <= 9999:
            self.fail(where, f"phone {record['phone']!r}")
        elif (record["city"], record["state"], record["zip"], phone.group(1)) not in self.cities:
            self.fail(where, f"{record['city']}, {record['state']} {record['zip']} with "
                             f"{phone.group(1)} is no city row")
        try:
            born = datetime.date.fromisoformat(record["birth_date"])
            if not 1960 <= born.year <= 1984 or born.day > 28:
                self.fail(where, f"birth date {record['birth_date']!r}")
        except ValueError:
            self.fail(where, f"birth date {record['birth_date']!r} does not exist")
        if record["card_number"] not in self.cards:
            self.fail(where, f"card number {record['card_number']!r}")
        if "uuid" in record and not UUID.fullmatch(record["uuid"]):
            self.fail(where, f"uuid {record['uuid']!r} is no version-4 UUID")

    def records(self, name, records, fields=DEFAULT_FIELDS, sex=None):
        if len(records) != COUNT:
            self.fail(name, f"{len(records)} identities, not {COUNT}")
        for number, record in enumerate(records, 1):
            self.identity(f"{name} identity {number}", record, fields, number, sex)
        sexes = {record.get("sex") for record in records}
        if sex is None and sexes != {"male", "female"}:
            self.fail(name, f"sexes {sexes}: an unsexed batch has both")

    def same(self, name, records, expected):
        """The decoded identities of one batch are those of another, field by field."""
        if len(records) != len(expected):
            return self.fail(name, f"{len(records)} identities, not {len(expected)}")
        for number, (record, wanted) in enumerate(zip(records, expected), 1):
            if record != wanted:
                return self.fail(f"{name} identity {number}", differences(record, wanted))


ID = re.compile(r"[1-9][0-9]*")


def differences(record, wanted):
    """What a record holds that another does not, field by field."""
    fields = list(wanted) + [field for field in record if field not in wanted]
    return ", ".join(f"{field} {record.get(field)!r}, not {wanted.get(field)!r}"
                     for field in fields if record.get(field) != wanted.get(field))


def typed(fields, values):
    """A record of text values as `fields` name them, the id as a number when it is one."""
    record = dict(zip(fields, values))
    if ID.fullmatch(record.get("id", "")):
        record["id"] = int(record["id"])
    return record


def records_of(fields, rows):
    """The records of rows of text values, each of which must have a value for every field."""
    for number, row in enumerate(rows, 1):
        if len(row) != len(fields):
            raise ValueError(f"identity {number}: {len(row)} values, not {len(fields)}: {row}")
    return [typed(fields, row) for row in rows]


def read_csv(text, fields=DEFAULT_FIELDS, header=True):
    if not text.endswith("\n") or "\r" in text:
        raise ValueError("lines end in \\n alone")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    if header:
        if not rows or rows[0] != fields:
            raise ValueError(f"header {rows[:1]}, not {fields}")
        rows = rows[1:]
    return records_of(fields, rows)


# COPY's text format: a backslash and a letter for a control character, a backslash and up to
# three octal digits or x and up to two hex digits for a byte, \N for a null (which no field
# is) and a backslash and any other character for that character.
COPY_ESCAPE = re.compile(r"\\(?:([0-7]{1,3})|x([0-9a-fA-F]{1,2})|(.))", re.S)
COPY_LETTERS = {"b": "\b", "f": "\f", "n": "\n", "r": "\r", "t": "\t", "v": "\v"}


def copy_unescape(value):
    if "\\" not in value:
        return value
    if value == "\\N":
        raise ValueError("a null, \\N")
    if re.search(r"(?<!\\)(?:\\\\)*\\$", value):
        raise ValueError(f"{value!r} ends in a lone backslash")

    def one(match):
        octal, hexadecimal, other = match.groups()
        if octal or hexadecimal:
            return chr(int(octal, 8) if octal else int(hexadecimal, 16))
        return COPY_LETTERS.get(other, other)

    return COPY_ESCAPE.sub(one, value)


def read_tsv(text, fields=DEFAULT_FIELDS, header=True):
    if not text.endswith("\n") or "\r" in text:
        raise ValueError("lines end in \\n alone")
    rows = csv.reader(io.StringIO(text, newline=""), delimiter="\t", quoting=csv.QUOTE_NONE,
                      strict=True)
    rows = [[copy_unescape(value) for value in row] for row in rows]
    if header:
        if not rows or rows[0] != fields:
            raise ValueError(f"header {rows[:1]}, not {fields}")
        rows = rows[1:]
    return records_of(fields, rows)


def once(pairs):
    """A JSON object that names no key twice."""
    keys = [key for key, _ in pairs]
    if len(set(keys)) != len(keys):
        raise ValueError(f"a key twice in {keys}")
    return dict(pairs)


def read_json(text, fields=None, header=None):
    if not text.endswith("\n"):
        raise ValueError("the last line does not end in \\n")
    return [json.loads(line, object_pairs_hook=once) for line in text.split("\n")[:-1]]


def read_json_array(text, fields=None, header=None):
    """One JSON array, read whole by json.loads: the objects of json, one a line between a
    line "[" and a line "]"."""
    if not text.endswith("\n"):
        raise ValueError("the last line does not end in \\n")
    records = json.loads(text, object_pairs_hook=once)
    if not isinstance(records, list) or not all(isinstance(record, dict) for record in records):
        raise ValueError(f"not an array of objects: {text[:60]!r}")
    lines = text.split("\n")[:-1]
    if lines[:1] != ["["] or lines[-1:] != ["]"] or len(lines) != len(records) + 2:
        raise ValueError(f"{len(lines)} lines for {len(records)} objects, not one object a line "
                         f"between [ and ]")
    return records


# A value of an SQL batch: a string literal with '' for a quote, or an integer.
SQL_VALUE = r"\s*(?:'((?:[^']|'')*)'|([0-9]+))"


class SqlReader:
    """The statements an SQL batch must hold and nothing else: BEGIN; a CREATE TABLE IF NOT
    EXISTS when it has a header; multi-row INSERTs; COMMIT. Keywords in any case, blanks and
    line breaks anywhere between tokens."""

    def __init__(self, text):
        self.text = text
        self.at = 0

    def take(self, pattern, what):
        """The groups of `pattern` matched where reading stands, after any blanks."""
        match = re.compile(r"\s*(?:" + pattern + ")", re.I).match(self.text, self.at)
        if not match:
            raise ValueError(f"{self.text[self.at:self.at + 60]!r} where {what} should be")
        self.at = match.end()
        return match.groups()

    def rows(self, fields):
        """The rows after VALUES, up to the semicolon that ends them."""
        row = re.compile(r"\s*\(" + ",".join([SQL_VALUE] * len(fields)) + r"\s*\)\s*([,;])")
        records = []
        while True:
            match = row.match(self.text, self.at)
            if not match:
                raise ValueError(f"{self.text[self.at:self.at + 60]!r} where row "
                                 f"{len(records) + 1} of an INSERT should be")
            self.at = match.end()
            values = match.groups()
            records.append({field: int(values[2 * at + 1]) if values[2 * at] is None
                            else values[2 * at].replace("''", "'")
                            for at, field in enumerate(fields)})
            if values[-1] == ";":
                return records

    def begin(self, fields, table, header):
        """BEGIN, and the CREATE TABLE IF NOT EXISTS of `table` with the columns of `fields`
        when the batch has a header."""
        self.take(r"BEGIN\s*;", "BEGIN;")
        if header:
            name, columns = self.take(r"CREATE\s+TABLE\s+IF\s+NOT\s+EXISTS\s+(\w+)\s*"
                                      r"\(([^()]*)\)\s*;", "CREATE TABLE IF NOT EXISTS")
            columns = [column.split()[0] if column.split() else "" for column in
                       columns.split(",")]
            if name != table or columns != fields:
                raise ValueError(f"CREATE TABLE {name} of {columns}, not {table} of {fields}")

    def batch(self, fields, table, header):
        """The records of the batch, and the number of rows of each INSERT."""
        self.begin(fields, table, header)
        records, inserts = [], []
        while not re.match(r"\s*COMMIT\b", self.text[self.at:self.at + 20], re.I):
            name, columns = self.take(r"INSERT\s+INTO\s+(\w+)\s*\(([^()]*)\)\s*VALUES",
                                      "INSERT INTO")
            columns = [column.strip() for column in columns.split(",")]
            if name != table or columns != fields:
                raise ValueError(f"INSERT INTO {name} ({columns}), not {table} ({fields})")
            inserts.append(len(records))
            records += self.rows(fields)
            inserts[-1] = len(records) - inserts[-1]
        self.take(r"COMMIT\s*;\s*$", "COMMIT; and the end")
        return records, inserts


def sql_batch(text, fields=DEFAULT_FIELDS, header=True, table="identities"):
    """The records of an SQL batch, and the number of rows of each of its INSERTs."""
    if not text.endswith("\n"):
        raise ValueError("the last line does not end in \\n")
    return SqlReader(text).batch(fields, table, header)


def read_sql(text, fields=DEFAULT_FIELDS, header=True, table="identities"):
    records, inserts = sql_batch(text, fields, header, table)
    full, rest = divmod(len(records), ROWS_PER_INSERT)
    if inserts != [ROWS_PER_INSERT] * full + ([rest] if rest else []):
        raise ValueError(f"INSERTs of {inserts} rows, not {ROWS_PER_INSERT} in each but the last")
    return records


def read_psql(text, fields=DEFAULT_FIELDS, header=True, table="identities"):
    """A psql batch: BEGIN; a CREATE TABLE IF NOT EXISTS when it has a header; the line
    COPY table (fields) FROM stdin; the rows, COPY text as tsv writes it, one a line, up to the
    line \\.; and COMMIT."""
    if not text.endswith("\n"):
        raise ValueError("the last line does not end in \\n")
    reader = SqlReader(text)
    reader.begin(fields, table, header)
    # The rows start on the line after the COPY, which ends at its semicolon.
    name, columns = reader.take(r"COPY\s+(\w+)\s*\(([^()]*)\)\s*FROM\s+stdin\s*;\n",
                                "COPY FROM stdin;")
    columns = [column.strip() for column in columns.split(",")]
    if name != table or columns != fields:
        raise ValueError(f"COPY {name} ({columns}), not {table} ({fields})")
    # A row cannot be the line \. alone: tsv writes a backslash in a value as \\.
    lines = text[reader.at:].split("\n")
    if "\\." not in lines:
        raise ValueError("no line \\. ends the COPY's rows")
    end = lines.index("\\.")
    reader.at += sum(len(line) + 1 for line in lines[:end + 1])
    reader.take(r"COMMIT\s*;\s*$", "COMMIT; and the end")
    return read_tsv("".join(line + "\n" for line in lines[:end]), fields, header=False)


READERS = {"csv": read_csv, "tsv": read_tsv, "json": read_json, "json-array": read_json_array,
           "sql": read_sql, "psql": read_psql}


def decoded(checker, name, text, fields=DEFAULT_FIELDS, form="csv", **options):
    """The records of a batch in `form`, or None and a failure when it cannot be read."""
    try:
        return READERS[form](text, fields, **options)
    except ValueError as error:
        checker.fail(name, f"cannot be read: {error}")
        return None


def read_text(text):
    """The identities of a text batch: boxes of ten rows, one empty line apart."""
    records = []
    for box in text[:-1].split("\n\n"):
        rows = box.split("\n")
        heading = "  ------=Your Personal Info.=------"
        if len(rows) != 10 or rows[0] != heading or rows[9] != heading or \
                any(len(row) != 36 or row[1] != "|" or row[35] != "|" for row in rows[1:9]):
            raise ValueError(f"not a record box: {rows}")
        records.append(rows)
    return records


def check_unseeded(program, checker):
    """Batches from the system's entropy, the default fields, with and without a sex."""
    for name, args, form, sex in [("csv", ["-F", "csv"], "csv", None),
                                  ("json", ["--format=json"], "json", None),
                                  ("json-array", ["-F", "json-array"], "json-array", None),
                                  ("csv --male", ["-F", "csv", "--male"], "csv", "male"),
                                  ("json --female", ["-F", "json", "-f"], "json", "female")]:
        records = decoded(checker, name, batch(program, COUNT, *args), form=form)
        if records is not None:
            checker.records(name, records, sex=sex)


def check_seeded(program, checker):
    """The same seed gives the same identities in every format, every order of the fields and
    in the text boxes; every field of each checked."""
    everything = None
    for order_name, fields in [("odd order", ODD_ORDER), ("reversed", REVERSED)]:
        for form in READERS:
            name = f"{form} --fields in {order_name} --seed {SEED}"
            text = batch(program, COUNT, "-F", form, fields_option(fields), "--seed", SEED)
            records = decoded(checker, name, text, fields, form)
            if records is not None:
                checker.records(name, records, fields)
                everything = everything or records
                checker.same(name, records, everything)
    if everything is None:
        return
    # Without the header line, the same rows, for each format with a header line (sql and psql's
    # header is their CREATE TABLE, which check_databases.py loads without).
    for form in [row["name"] for row in FORMATS if row["hasHeader"] and not row["takesTable"]]:
        name = f"{form} --no-header --fields in odd order --seed {SEED}"
        text = batch(program, COUNT, "-F", form, "--no-header", fields_option(ODD_ORDER),
                     "--seed", SEED)
        records = decoded(checker, name, text, ODD_ORDER, form, header=False)
        if records is not None:
            checker.same(name, records, everything)
    # The default fields are those of every field, and the text boxes show the same people.
    seeded = decoded(checker, "csv --seed", batch(program, COUNT, "-F", "csv", "--seed", SEED))
    if seeded is None:
        return
    checker.records("csv --seed", seeded)
    checker.same("csv --seed", seeded,
                 [{field: record[field] for field in DEFAULT_FIELDS} for record in everything])
    # The formats of a table keyed by id write it first, then the default fields.
    keyed = ["id", *DEFAULT_FIELDS]
    for form in ["sql", "psql"]:
        name = f"{form} --seed {SEED}"
        records = decoded(checker, name, batch(program, COUNT, "-F", form, "--seed", SEED), keyed,
                          form)
        if records is not None:
            checker.same(name, records,
                         [{field: record[field] for field in keyed} for record in everything])
    boxes = read_text(batch(program, COUNT, "--seed", SEED))
    if len(boxes) != COUNT:
        checker.fail("text", f"{len(boxes)} identities, not {COUNT}")
    for number, (rows, record) in enumerate(zip(boxes, seeded), 1):
        name = f" | {record['first_name']} {record['last_name']}"
        if not rows[2].startswith(name) or record["city"] not in rows[4]:
            checker.fail(f"text identity {number}", f"{rows[2:5]} is not {record}")


def check_sql_statements(program, checker):
    """SQL batches around the size of one INSERT, with and without a header and a --table:
    every row in, in its order, each INSERT as full as it can be. The rows of each INSERT are
    written out rather than worked out from ROWS_PER_INSERT: 500 rows still fit in one, and the
    1,001st starts the next, which tells 1,000 from any number that divides it."""
    for count, header, table, inserts in [(1, True, None, [1]),
                                          (500, True, None, [500]),
                                          (999, False, None, [999]),
                                          (1000, True, "people", [1000]),
                                          (1001, True, None, [1000, 1]),
                                          (2001, False, "_2", [1000, 1000, 1])]:
        args = ([] if header else ["--no-header"]) + ([f"--table={table}"] if table else [])
        name = f"sql -n {count} {' '.join(args)}"
        text = batch(program, count, "-F", "sql", "--fields=id,zip", "--seed", SEED, *args)
        try:
            records, made = sql_batch(text, ["id", "zip"], header, table or "identities")
        except ValueError as error:
            checker.fail(name, f"cannot be read: {error}")
            continue
        if made != inserts:
            checker.fail(name, f"INSERTs of {made} rows, not {inserts}")
        ids = [record["id"] for record in records]
        if ids != list(range(1, count + 1)):
            checker.fail(name, f"ids {ids[:5]}... ({len(ids)}), not 1 to {count}")


def main():
    program, helper = sys.argv[1:3]
    read_tables(helper)
    checker = Checker()
    check_unseeded(program, checker)
    check_seeded(program, checker)
    check_sql_statements(program, checker)
    if checker.failures:
        sys.exit("\n".join(checker.failures))
    print(f"every batch of {COUNT} read back whole, the same identities in every format")


if __name__ == "__main__":
    main()
