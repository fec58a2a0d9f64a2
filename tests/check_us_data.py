#!/usr/bin/env python3
"""Reads a batch of 200,000 identities of the us data set back, with Python's csv module, and
holds each value to the converted tables in generator/data/us, read here apart from the
program:

  - every (zip, city, state, county, latitude, longitude) is a row of the places table, and the
    phone's area code is that row's own, in 555-0100 to 555-0199;
  - every first name is of its sex's table, every surname and street of theirs, every house
    number from 1 to 19999, every date of birth a real one from 1940 to 2006;
  - every card number is 16 digits under Visa's 4 or Mastercard's 51 to 55, fails the Luhn
    check and is the batch's alone, as is every UUID (version 4) and e-mail address;
  - the weights hold: the commonest first names of each sex and the commonest surname are the
    tables' commonest, and the states' shares follow the places' weights (California's near its
    12% of the people), each within a bound that chance keeps to;

and the same batch comes out byte for byte with 1, 2 and 8 jobs, in shards, in slices by
--first and over HTTP.

  tests/check_us_data.py VORLIX TABLES_DIRECTORY
"""

import collections
import csv
import datetime
import hashlib
import io
import math
import re
import signal
import subprocess
import sys
import urllib.request

COUNT = 200_000
SEED = "2026"
FIELDS = ["id", "first_name", "last_name", "sex", "email", "street", "city", "state", "zip",
          "county", "latitude", "longitude", "phone", "birth_date", "card_number", "uuid"]
PHONE = re.compile(r"(\(\d{3}\)) 555-01(\d{2})")
CARD = re.compile(r"(\d{4}) (\d{4}) (\d{4}) (\d{4})")
UUID = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")
STREET = re.compile(r"(\d+) (.+)")

failures = []


def fail(message):
    if len(failures) < 30:
        failures.append(message)
    print("FAILED: " + message, file=sys.stderr)


def table(directory, name):
    with open(f"{directory}/{name}", encoding="utf-8", newline="") as file:
        return list(csv.DictReader(file, delimiter="\t", quoting=csv.QUOTE_NONE))


def run(program, *args):
    result = subprocess.run([program, *args], capture_output=True, timeout=300,
                            stdin=subprocess.DEVNULL)
    if result.returncode != 0 or result.stderr:
        sys.exit(f"vorlix {' '.join(args)}: status {result.returncode}, {result.stderr[:300]!r}")
    return result.stdout


def fails_luhn(digits):
    total = 0
    for position, digit in enumerate(reversed(digits)):
        value = int(digit) * (2 if position % 2 else 1)
        total += value - 9 if value > 9 else value
    return total % 10 != 0


def within_chance(observed, expected_share, count, what):
    """`observed` of `count` is within 5 standard deviations of `expected_share` of it."""
    deviation = math.sqrt(count * expected_share * (1 - expected_share))
    if abs(observed - count * expected_share) > 5 * deviation + 1:
        fail(f"{what}: {observed} of {count}, where {count * expected_share:.0f} are expected")


def check_values(records, tables):
    places = {}
    for row in tables["places"]:
        city, rest = row["city_line"].rsplit(", ", 1)
        state, zip_code = rest.split(" ")
        places[zip_code] = (city, state, row["county"], row["latitude"], row["longitude"],
                            row["area_code"])
    firsts = {"male": {row["name"] for row in tables["male"]},
              "female": {row["name"] for row in tables["female"]}}
    surnames = {row["name"] for row in tables["surnames"]}
    streets = {row["street"] for row in tables["streets"]}
    cards, uuids, emails = set(), set(), set()
    for number, record in enumerate(records, 1):
        where = f"identity {number}"
        if record["id"] != str(number):
            fail(f"{where}: id {record['id']}")
        place = places.get(record["zip"])
        if place is None or place[:5] != (record["city"], record["state"], record["county"],
                                          record["latitude"], record["longitude"]):
            fail(f"{where}: {record['zip']} {record['city']}, {record['state']}, "
                 f"{record['county']} at {record['latitude']} {record['longitude']} is no "
                 f"place row")
        phone = PHONE.fullmatch(record["phone"])
        if not phone:
            fail(f"{where}: phone {record['phone']!r} is not 555-0100 to 555-0199")
        elif place is not None and phone.group(1) != place[5]:
            fail(f"{where}: area code {phone.group(1)} is not {record['zip']}'s {place[5]}")
        if record["first_name"] not in firsts.get(record["sex"], ()):
            fail(f"{where}: first name {record['first_name']!r} is not {record['sex']}")
        if record["last_name"] not in surnames:
            fail(f"{where}: surname {record['last_name']!r}")
        street = STREET.fullmatch(record["street"])
        if not street or not 1 <= int(street.group(1)) <= 19999 or \
                street.group(2) not in streets:
            fail(f"{where}: street {record['street']!r}")
        try:
            born = datetime.date.fromisoformat(record["birth_date"])
            if not 1940 <= born.year <= 2006:
                fail(f"{where}: born {born}, outside 1940 to 2006")
        except ValueError:
            fail(f"{where}: birth date {record['birth_date']!r} does not exist")
        card = CARD.fullmatch(record["card_number"])
        digits = "".join(card.groups()) if card else ""
        if not card or not (digits[0] == "4" or "51" <= digits[:2] <= "55") or \
                not fails_luhn(digits):
            fail(f"{where}: card {record['card_number']!r}")
        cards.add(record["card_number"])
        if not UUID.fullmatch(record["uuid"]):
            fail(f"{where}: uuid {record['uuid']!r}")
        uuids.add(record["uuid"])
        address = f"{record['first_name']}.{record['last_name']}.{number}@example.com".lower()
        if record["email"] != address:
            fail(f"{where}: email {record['email']!r}")
        emails.add(record["email"])
    for name, seen in (("card numbers", cards), ("UUIDs", uuids), ("e-mail addresses", emails)):
        if len(seen) != len(records):
            fail(f"{len(records) - len(seen)} {name} stand twice among {len(records)}")


def check_weights(records, tables):
    # The commonest first names of each sex are among the table's commonest, and the commonest
    # surname is the table's.
    for sex in ("male", "female"):
        names = collections.Counter(r["first_name"] for r in records if r["sex"] == sex)
        heaviest = [row["name"] for row in sorted(tables[sex], key=lambda row: -int(row["weight"]))]
        for name, _ in names.most_common(3):
            if name not in heaviest[:10]:
                fail(f"{name}, among the 3 commonest {sex} first names of the batch, is not among "
                     f"the 10 heaviest of the table, {heaviest[:10]}")
        # The 10 heaviest names, each as often as its weight's share of its sex says.
        total = sum(int(row["weight"]) for row in tables[sex])
        of_sex = sum(names.values())
        for row in sorted(tables[sex], key=lambda row: -int(row["weight"]))[:10]:
            within_chance(names[row["name"]], int(row["weight"]) / total, of_sex,
                          f"{sex} first name {row['name']}")
    surname = collections.Counter(r["last_name"] for r in records).most_common(1)[0][0]
    heaviest = max(tables["surnames"], key=lambda row: int(row["weight"]))["name"]
    if surname != heaviest:
        fail(f"the commonest surname is {surname}, not the table's heaviest, {heaviest}")
    # Each state's share as its places' weights say, and California's near its people's.
    weights = collections.Counter()
    for row in tables["places"]:
        weights[row["city_line"].rsplit(", ", 1)[1][:2]] += int(row["weight"])
    total = sum(weights.values())
    states = collections.Counter(r["state"] for r in records)
    for state, weight in weights.items():
        within_chance(states[state], weight / total, len(records), f"state {state}")
    california = states["CA"] / len(records)
    if not 0.10 <= california <= 0.14:
        fail(f"California holds {california:.1%} of the batch, not near its 12% of the people")


def check_ways_of_making(program, whole):
    """The same bytes however the batch is made: jobs, shards, slices."""
    base = ["-n", str(COUNT), "--data=us", "-s", SEED, "-F", "csv", "--fields=" + ",".join(FIELDS)]
    digest = hashlib.sha256(whole).hexdigest()
    for jobs in ("1", "2", "8"):
        if hashlib.sha256(run(program, *base, "-j", jobs)).hexdigest() != digest:
            fail(f"--jobs={jobs} writes other bytes")
    shards = b"".join(run(program, *base, f"--shard={k}/3") for k in (1, 2, 3))
    if shards != whole:
        fail("three shards put together are not the whole batch")
    half = COUNT // 2
    second = run(program, *base[:1], str(COUNT - half), *base[2:], "--no-header",
                 f"--first={half + 1}")
    if whole.split(b"\n", half + 1)[-1] != second:
        fail(f"--first={half + 1} is not the second half of the batch")


def check_over_http(program):
    count = "20000"
    query = {"count": count, "data": "us", "seed": SEED, "format": "json",
             "fields": ",".join(FIELDS)}
    expected = run(program, "-n", count, "--data=us", "-s", SEED, "-F", "json",
                   "--fields=" + ",".join(FIELDS))
    server = subprocess.Popen([program, "--serve=127.0.0.1:0", "--quiet"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    try:
        match = re.match(r"vorlix: serving http://127\.0\.0\.1:(\d+)/ ", server.stderr.readline())
        if not match:
            return fail("the server did not say where it serves")
        url = f"http://127.0.0.1:{match.group(1)}/api/identities?" + \
              "&".join(f"{name}={value}" for name, value in query.items())
        with urllib.request.urlopen(url, timeout=60) as response:
            if response.read() != expected:
                fail("the server's us batch is not the command line's")
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(timeout=30)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, directory = sys.argv[1:]
    tables = {"places": table(directory, "places.tsv"),
              "male": table(directory, "first_names_male.tsv"),
              "female": table(directory, "first_names_female.tsv"),
              "surnames": table(directory, "surnames.tsv"),
              "streets": table(directory, "streets.tsv")}
    whole = run(program, "-n", str(COUNT), "--data=us", "-s", SEED, "-F", "csv",
                "--fields=" + ",".join(FIELDS))
    records = list(csv.DictReader(io.StringIO(whole.decode("utf-8"), newline="")))
    if len(records) != COUNT or list(records[0]) != FIELDS:
        sys.exit(f"check_us_data.py: {len(records)} records of {list(records[0])}")
    check_values(records, tables)
    check_weights(records, tables)
    check_ways_of_making(program, whole)
    check_over_http(program)
    if failures:
        sys.exit(f"check_us_data.py: {len(failures)} failures")
    print(f"{COUNT} us identities: every value a row of its table and consistent with the rest, "
          f"the weights held, the same bytes by jobs, shards, slices and HTTP")


if __name__ == "__main__":
    main()
