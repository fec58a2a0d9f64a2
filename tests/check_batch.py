#!/usr/bin/env python3
"""Reads batches of the program back with Python's own csv and json parsers and checks every
identity: exactly the count asked for, every field in its range, zip and area code from one
city row, dates that exist, first names from the sex's own list, and both sexes when none is
given.

    check_batch.py PROGRAM LOOKUP_LISTS_HEADER
"""

import csv
import datetime
import io
import json
import re
import subprocess
import sys

COUNT = 10_000
FIELDS = ["first_name", "last_name", "sex", "street", "city", "state", "zip", "phone",
          "birth_date", "card_number"]


def lists_from(header):
    """The lookup lists as the program's source holds them."""
    text = open(header, encoding="ascii").read()
    lists = {}
    for name in ["SurnameList", "MaleFirstNameList", "FemaleFirstNameList", "StreetList",
                 "CardNumberList"]:
        body = re.search(name + r"\{\{(.*?)\}\};", text, re.S).group(1)
        body = re.sub(r"//[^\n]*", "", body)
        lists[name] = re.findall(r'"([^"]*)"', body)
    body = re.search(r"CityList\{\{(.*?)\}\};", text, re.S).group(1)
    lists["CityList"] = re.findall(r'\{"([^"]*)", "(\(\d{3}\))"\}', body)
    expected = {"SurnameList": 100, "MaleFirstNameList": 100, "FemaleFirstNameList": 100,
                "StreetList": 50, "CardNumberList": 100, "CityList": 49}
    for name, rows in expected.items():
        if len(lists[name]) != rows:
            sys.exit(f"{name}: read {len(lists[name])} rows from {header}, not {rows}")
    return lists


def batch(program, *args):
    result = subprocess.run([program, "-n", str(COUNT), *args], capture_output=True, check=True)
    if result.stderr:
        sys.exit(f"{args}: wrote to standard error: {result.stderr!r}")
    return result.stdout.decode("ascii")


class Checker:
    def __init__(self, lists):
        self.firsts = {"male": set(lists["MaleFirstNameList"]),
                       "female": set(lists["FemaleFirstNameList"])}
        self.surnames = set(lists["SurnameList"])
        self.streets = set(lists["StreetList"])
        self.cards = {card.strip() for card in lists["CardNumberList"]}
        self.cities = set()
        for line, area in lists["CityList"]:
            city, rest = line.rsplit(", ", 1)
            state, zip_code = rest.split(" ")
            self.cities.add((city, state, zip_code, area))
        self.failures = []

    def fail(self, where, message):
        if len(self.failures) < 20:
            self.failures.append(f"{where}: {message}")

    def identity(self, where, record, sex=None):
        if list(record.keys()) != FIELDS:
            return self.fail(where, f"fields {list(record.keys())}")
        if any(not isinstance(value, str) for value in record.values()):
            return self.fail(where, "a value that is not a string")
        if record["sex"] not in ("male", "female") or (sex and record["sex"] != sex):
            self.fail(where, f"sex {record['sex']!r}")
        elif record["first_name"] not in self.firsts[record["sex"]]:
            self.fail(where, f"first name {record['first_name']!r} is not {record['sex']}")
        if record["last_name"] not in self.surnames:
            self.fail(where, f"surname {record['last_name']!r}")
        house = re.fullmatch(r"(\d+) (.+)", record["street"])
        if not house or not 100 <= int(house.group(1)) <= 3099 or house.group(2) not in self.streets:
            self.fail(where, f"street {record['street']!r}")
        phone = re.fullmatch(r"(\(\d{3}\)) (\d+)-(\d+)", record["phone"])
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

    def records(self, name, records, sex=None):
        if len(records) != COUNT:
            self.fail(name, f"{len(records)} identities, not {COUNT}")
        for number, record in enumerate(records, 1):
            self.identity(f"{name} identity {number}", record, sex)
        sexes = {record.get("sex") for record in records}
        if sex is None and sexes != {"male", "female"}:
            self.fail(name, f"sexes {sexes}: an unsexed batch has both")


def read_csv(text):
    if not text.endswith("\n") or "\r" in text:
        raise ValueError("lines end in \\n alone")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if rows[0] != FIELDS:
        raise ValueError(f"header {rows[0]}")
    return [dict(zip(FIELDS, row)) if len(row) == len(FIELDS) else {} for row in rows[1:]]


def read_json(text):
    return [json.loads(line) for line in text.split("\n")[:-1]]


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


def main():
    program, header = sys.argv[1:3]
    checker = Checker(lists_from(header))
    checker.records("csv", read_csv(batch(program, "-F", "csv")))
    checker.records("json", read_json(batch(program, "--format=json")))
    checker.records("csv --male", read_csv(batch(program, "-F", "csv", "--male")), "male")
    checker.records("json --female", read_json(batch(program, "-F", "json", "-f")), "female")
    checker.records("csv --seed", read_csv(batch(program, "-F", "csv", "--seed", "12")))
    boxes = read_text(batch(program, "--seed", "12"))
    if len(boxes) != COUNT:
        checker.fail("text", f"{len(boxes)} identities, not {COUNT}")
    # The text batch shows the same identities as the CSV batch of the same seed.
    seeded = read_csv(batch(program, "-F", "csv", "--seed", "12"))
    for number, (rows, record) in enumerate(zip(boxes, seeded), 1):
        name = f" | {record['first_name']} {record['last_name']}"
        if not rows[2].startswith(name) or record["city"] not in rows[4]:
            checker.fail(f"text identity {number}", f"{rows[2:5]} is not {record}")
    if checker.failures:
        sys.exit("\n".join(checker.failures))
    print(f"every batch of {COUNT} read back whole")


if __name__ == "__main__":
    main()
