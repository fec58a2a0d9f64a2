#!/usr/bin/env python3
"""Batches at the edge of what a record can hold: the last identities there are, whose ids have
19 digits up to 9223372036854775807 (and so the longest e-mail addresses), in every format,
with the id alone (each record as long as the writer allows for it, row separators and all)
and with every field. Each is written with one job and with three, which must give the same
bytes, and read back whole with the readers of check_batch.py: every identity there, in order,
every field in its range. The batches span several of the buffers that a run of identities is
written into, so that a bound on a record's size too small by a byte overruns one; the
sanitizer build, which runs this check too, reports that.

    check_longest_values.py PROGRAM PRINT_TABLES
"""

import sys

# Reading check_batch.py beside this one leaves no compiled copy in the source tree.
sys.dont_write_bytecode = True
from check_batch import ALL_FIELDS, READERS, Checker, batch, decoded, fields_option, \
    read_tables, read_text

LAST_ID = 2 ** 63 - 1
# Enough identities for several runs of 128 KiB, with the id alone and with every field.
ALONE = 20_000
EVERY = 3_000


def written(program, count, *args):
    """The batch of the last `count` identities, seeded; the same bytes with one job and with
    three."""
    first = LAST_ID - count + 1
    options = ["-s", "7", "--first", str(first), *args]
    one = batch(program, count, *options, "-j1")
    if batch(program, count, *options, "-j3") != one:
        sys.exit(f"-n {count} {' '.join(options)}: not the same bytes with -j1 and -j3")
    return one, first


def check_id_alone(program, checker, form):
    """The id alone, every one of them 19 digits."""
    name = f"{form} --fields=id of the last {ALONE}"
    text, first = written(program, ALONE, "-F", form, "--fields=id")
    records = decoded(checker, name, text, ["id"], form)
    if records is not None and [record.get("id") for record in records] != \
            list(range(first, LAST_ID + 1)):
        checker.fail(name, f"ids {[record.get('id') for record in records[:3]]}..., "
                           f"{len(records)} of them, not {first} to {LAST_ID}")


def check_every_field(program, checker, form):
    """Every field, the e-mail address holding the 19-digit id."""
    name = f"{form} --fields=every field of the last {EVERY}"
    text, first = written(program, EVERY, "-F", form, fields_option(ALL_FIELDS))
    records = decoded(checker, name, text, ALL_FIELDS, form)
    if records is None:
        return
    if len(records) != EVERY:
        checker.fail(name, f"{len(records)} identities, not {EVERY}")
    for number, record in enumerate(records, first):
        checker.identity(f"{name}, identity {number}", record, ALL_FIELDS, number)


def check_text(program, checker):
    """The text boxes, which hold no id, of the last identities."""
    text, _ = written(program, EVERY, "-F", "text")
    try:
        boxes = read_text(text)
    except ValueError as error:
        return checker.fail("text of the last identities", f"cannot be read: {error}")
    if len(boxes) != EVERY:
        checker.fail("text of the last identities", f"{len(boxes)} boxes, not {EVERY}")


def main():
    program, helper = sys.argv[1:3]
    read_tables(helper)
    checker = Checker()
    for form in READERS:
        check_id_alone(program, checker, form)
        check_every_field(program, checker, form)
    check_text(program, checker)
    if checker.failures:
        sys.exit("\n".join(checker.failures))
    print(f"the last {ALONE} ids alone and the last {EVERY} identities with every field, up to "
          f"id {LAST_ID}, read back whole in every format, the same with one job and three")


if __name__ == "__main__":
    main()
