#!/usr/bin/env python3
"""Checks tools/data/make_us_tables.py on the cut of its sources in tools/data/testdata, and the
tables committed in generator/data/us, by the properties the tables promise.

    tools/data/check_conversion.py MAKE_SCRIPT CUT TABLES

Each check says what it found when it fails; the script exits 1 after the first failure.
"""

import calendar
import collections
import csv
import datetime
import hashlib
import importlib.util
import os
import re
import subprocess
import sys
import tempfile

CAPACITY = 1 << 32


def fail(message):
    sys.exit(f"check_conversion.py: {message}")


def check(condition, message):
    if not condition:
        fail(message)


def read(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8", newline="") as file:
        return list(csv.DictReader(file, delimiter="\t", quoting=csv.QUOTE_NONE))


def check_alias_table(name, rows):
    """The alias columns give every row its weight's share of rows * 2^32 to the unit."""
    count = len(rows)
    whole = count * CAPACITY
    weights = [int(r["weight"]) for r in rows]
    total = sum(weights)
    shares = [0] * count
    for column, row in enumerate(rows):
        threshold, alias = int(row["alias_threshold"]), int(row["alias_row"])
        check(0 <= threshold < CAPACITY, f"{name}: threshold {threshold} out of 32 bits")
        check(0 <= alias < count, f"{name}: alias row {alias} out of the table")
        if alias == column:
            shares[column] += CAPACITY
        else:
            shares[column] += threshold
            shares[alias] += CAPACITY - threshold
    check(sum(shares) == whole, f"{name}: the shares add up to {sum(shares)}, not {whole}")
    for row, (share, weight) in enumerate(zip(shares, weights)):
        check(abs(share * total - weight * whole) < total,
              f"{name}: row {row} gets {share} of {whole}, its weight {weight} of {total}")


def check_tables(folder):
    """What every made set of tables holds, the cut's or the committed."""
    with open(os.path.join(folder, "SHA256SUMS"), encoding="utf-8") as file:
        sums = dict(reversed(line.split()) for line in file)
    for name, digest in sums.items():
        with open(os.path.join(folder, name), "rb") as table:
            actual = hashlib.sha256(table.read()).hexdigest()
        check(actual == digest, f"{folder}/{name}: its checksum is {actual}, SHA256SUMS says {digest}")
    tables = {}
    for line in open(os.path.join(folder, "SCHEMA"), encoding="utf-8"):
        if line.startswith("#"):
            continue
        _, name, _ = line.rstrip("\n").split("\t")
        with open(os.path.join(folder, name), "rb") as file:
            data = file.read()
        check(b"\r" not in data and data.endswith(b"\n"), f"{name}: not LF line ends")
        data.decode("utf-8")
        tables[name] = read(folder, name)
        check_alias_table(name, tables[name])
        check(name in sums, f"SHA256SUMS does not cover {name}")
    for name in ("first_names_male.tsv", "first_names_female.tsv", "surnames.tsv"):
        for row in tables[name]:
            check(re.fullmatch(r"[A-Z][A-Za-z]*", row["name"]), f"{name}: {row['name']!r}")
    zips = set()
    for row in tables["places.tsv"]:
        line = row["city_line"]
        match = re.fullmatch(r"(.+), ([A-Z]{2}) (\d{5})", line)
        check(match and match.group(3) == row["zip"], f"places.tsv: city line {line!r}")
        check(match.group(2) not in ("AA", "AE", "AP", "FM", "MH", "PW"), f"places.tsv: {line!r}")
        check(not re.match(r"(APO|FPO|DPO)\b", match.group(1)), f"places.tsv: {line!r}")
        check(re.fullmatch(r"\([2-9]\d\d\)", row["area_code"]) and row["area_code"][2:4] != "11",
              f"places.tsv: {line!r} has the area code {row['area_code']!r}")
        check(row["zip"] not in zips, f"places.tsv: ZIP code {row['zip']} twice")
        zips.add(row["zip"])
        float(row["latitude"]), float(row["longitude"])
    dates = [datetime.date(int(r["year"]), int(r["month"]), int(r["day"]))
             for r in tables["birth_dates.tsv"]]
    check(dates[0] == datetime.date(1940, 1, 1) and dates[-1] == datetime.date(2006, 12, 31) and
          all((b - a).days == 1 for a, b in zip(dates, dates[1:])),
          "birth_dates.tsv: not every date of 1940 to 2006 once, in order")
    numbers = [int(r["number"]) for r in tables["house_numbers.tsv"]]
    check(numbers == list(range(1, 20000)), "house_numbers.tsv: not 1 to 19999")
    for row in tables["streets.tsv"]:
        check(re.fullmatch(r"[0-9A-Za-z]+ [A-Z][a-z]+", row["street"]), f"streets.tsv: {row}")
    for name, rows in tables.items():
        if name != "birth_dates.tsv":
            weights = [int(r["weight"]) for r in rows]
            check(weights == sorted(weights, reverse=True), f"{name}: not heaviest first")
    return tables


def check_cut(tables, make):
    """What the cut's own rows must come out as."""
    script = importlib.util.spec_from_file_location("make_us_tables", make)
    module = importlib.util.module_from_spec(script)
    script.loader.exec_module(module)
    names = {sex: {r["name"]: int(r["weight"]) for r in tables[f"first_names_{sex}.tsv"]}
             for sex in ("male", "female")}
    # Births from 1940 to 2006 only, and 100 of them at least, each sex apart.
    check(names["female"].get("Mary") == 120, f"Mary: {names['female'].get('Mary')}")
    check(names["female"].get("Ann") == 100, "Ann, 100 births in 1940, is kept")
    check(names["male"].get("James") == 300, "James, 300 births in 2006, is kept")
    check("Jo" not in names["female"], "Jo, 99 births in the span and more outside, is dropped")
    check("Zed" not in names["male"], "Zed, 99 births, is dropped")
    check("Filler" not in names["female"], "Filler, 87 births, is dropped")
    check(names["male"].get("Leslie") == 150 and names["female"].get("Leslie") == 100,
          f"Leslie counts each sex apart: {names['male'].get('Leslie')}, "
          f"{names['female'].get('Leslie')}")

    surnames = [r["name"] for r in tables["surnames.tsv"]]
    check(surnames == ["Smith", "Johnson", "McDonald", "Obrien", "Williams"],
          f"the surnames in rank order, Mc with its capital: {surnames}")

    places = {r["zip"]: r for r in tables["places.tsv"]}
    for dropped in ("09001", "09007", "34001", "96601", "09498", "96960"):
        check(dropped not in places, f"ZIP code {dropped} (military, or outside the plan) is kept")
    check(len(places) == 9, f"{len(places)} places")
    expected = {
        # ZIP: (weight, area code): Seattle's 700,000 shared by its two ZIP codes. Liberty Lake
        # matches only another country's city and Tiny a city without a population: they share
        # the people left (below), each of them None here.
        "98101": (350000000, "(206)"), "98102": (350000000, "(206)"),
        "99201": (200000000, "(509)"), "83854": (30000000, "(208)"),
        "83702": (235000000, "(208)"),
        # Liberty Lake has no exchange of its own: Post Falls, ID is nearer, but its code is
        # Idaho's; the nearest of Washington's is Spokane's.
        "99019": (None, "(509)"), "99999": (None, "(509)"),
        # Washington, D.C.: the city by cities1000's name for it, the area code by the
        # district's own.
        "20001": (690000000, "(202)"),
        # "Saint Louis" is cities1000's and libphonenumber's "St. Louis".
        "63101": (300000000, "(314)"),
    }
    # The ZIP codes of no named place share, evenly, the country's people that the named places
    # leave, so that all the weights together are the country's people.
    left = module.US_POPULATION * module.POPULATION_SCALE - sum(
        weight for weight, _ in expected.values() if weight is not None)
    unnamed = [zip_code for zip_code, (weight, _) in expected.items() if weight is None]
    for zip_code in unnamed:
        expected[zip_code] = (left // len(unnamed) // module.POPULATION_SCALE *
                              module.POPULATION_SCALE, expected[zip_code][1])
    for zip_code, (weight, area_code) in expected.items():
        row = places[zip_code]
        check((int(row["weight"]), row["area_code"]) == (weight, area_code),
              f"ZIP code {zip_code}: weight {row['weight']}, area code {row['area_code']}; "
              f"expected {weight}, {area_code}")
    check(places["98101"]["city_line"] == "Seattle, WA 98101" and
          places["98101"]["county"] == "King", f"Seattle's row: {places['98101']}")

    # Each day weighs its year's births over the days of the year.
    births = {year: 1 for year in range(1940, 2007)}
    births[1957] += 20
    births[1950] += 60 + 150 + 100
    births[1990] += 60
    births[1940] += 100
    births[2006] += 300
    births[1960] += 99
    births[1945] += 99
    for row in tables["birth_dates.tsv"]:
        year = int(row["year"])
        days = 366 if calendar.isleap(year) else 365
        check(int(row["weight"]) * days == births[year] * 365 * 366,
              f"{row}: not the births of {year} over its {days} days")

    streets = [r["street"] for r in tables["streets.tsv"]]
    for street in ("2nd St", "2nd Ave", "11th St", "Oak Ct", "Smith Rd", "McDonald Blvd"):
        check(street in streets, f"no street {street}")
    check("2nd Rd" not in streets, "a numbered street with another suffix than St or Ave")

    # The fitted law of the whole list: within 20% of each published share, and 90% in all.
    weights, (q, s, c) = module.surname_weights(module.SURNAME_COUNT)
    check(abs(sum(weights) / 1e15 - 0.90) < 1e-6, f"the surnames hold {sum(weights) / 1e15}")
    for rank, share in module.SURNAME_ANCHORS:
        fitted = weights[rank - 1] / 1e13
        check(abs(fitted / share - 1) < 0.20, f"rank {rank}: {fitted:.3f}% against {share}%")


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: check_conversion.py MAKE_SCRIPT CUT TABLES")
    make, cut, committed = argv[1:]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, make, cut, out], check=True, stdout=subprocess.DEVNULL)
        check_cut(check_tables(out), make)
    check_tables(committed)
    print("the cut converts as it should, and the committed tables hold what they promise")


if __name__ == "__main__":
    main(sys.argv)
