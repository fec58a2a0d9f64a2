#!/usr/bin/python3
"""The page at / in a real browser: Debian's headless Chromium, driven by Selenium through
chromedriver, against the built program serving on a port of its own.

It clicks Male and Female, with the seed left empty and with a seed and ordinal typed in, and
by the keyboard (Tab to a button, then Enter or Space; Enter in a field), and checks each record
shown against the API's text record for the seed and ordinal the page reports; with a seed,
press after press must move on to the seed's next identity, as the menu does. It types numbers
the API would refuse and checks that the page tells so without asking and clears the record
shown. It checks the colours, the contrast of every text on its background by the WCAG formula,
a label for every control, the tab order and the focus ring, and what a screen reader is given:
the status line as the live region, telling the record in words, and not the box. It submits the
download form, by click and by Enter, with JavaScript and without, and checks each file saved
against the API's batch of the same parameters; with JavaScript, a form the API refuses must
tell the API's message in the page and stay on it. At the end the browser's console must hold no
warning or error but the refusals asked for, and the page must have loaded nothing but from this
server. A screenshot of a record is kept.

It fails, never skips, when a part is missing: Selenium, Chromium or chromedriver. Debian's
python3-selenium is for /usr/bin/python3, which is why CTest runs it with that interpreter.

    check_page.py PROGRAM [SCREENSHOT]
"""

import json
import os
import queue
import re
import signal
import subprocess
import sys
import tempfile
import threading
import urllib.error
import urllib.parse
import urllib.request

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# Deadlines, generous for a loaded machine; every wait ends as soon as its condition holds.
SERVER_START_SECONDS = 30
SERVER_STOP_SECONDS = 30
PAGE_SECONDS = 10
DOWNLOAD_SECONDS = 15

LARGEST_SEED = "18446744073709551615"
LARGEST_ORDINAL = "9223372036854775807"


def missing_parts():
    """What the test needs and this machine lacks, each with the Debian package that has it."""
    missing = []
    try:
        import selenium  # noqa: F401
    except ImportError:
        missing.append(f"Selenium for {sys.executable} (package python3-selenium, which is for "
                       "/usr/bin/python3)")
    for path, package in [(CHROMIUM, "chromium"), (CHROMEDRIVER, "chromium-driver")]:
        if not os.access(path, os.X_OK):
            missing.append(f"{path} (package {package})")
    return missing


missing = missing_parts()
if missing:
    sys.exit("check_page.py: cannot drive a browser; missing: " + "; ".join(missing))

from selenium import webdriver  # noqa: E402
from selenium.common.exceptions import (  # noqa: E402
    NoSuchElementException, StaleElementReferenceException, TimeoutException, WebDriverException)
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.expected_conditions import staleness_of  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402


class Failures:
    """The checks that failed, each with the case it belongs to; the test goes on after one."""

    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
            print("FAIL:", message, flush=True)
        return condition


def run_case(failures, case, function, *arguments):
    """Runs one case; a wait that times out or a browser that fails ends that case alone."""
    try:
        function(*arguments)
    except TimeoutException as error:
        failures.check(False, f"{case}: {error.msg}")
    except WebDriverException as error:
        failures.check(False, f"{case}: {error.msg}")
    except OSError as error:
        failures.check(False, f"{case}: {error}")


class Server:
    """The program serving on 127.0.0.1 at a port the system picks, its standard error read as
    it comes so that its request log never fills the pipe."""

    def __init__(self, program):
        self.process = subprocess.Popen([program, "--serve=127.0.0.1:0"],
                                        stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        self.log = []
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        try:
            first = self.lines.get(timeout=SERVER_START_SECONDS)
        except queue.Empty:
            self.process.kill()
            sys.exit(f"check_page.py: the server said nothing in {SERVER_START_SECONDS} s")
        match = first and re.fullmatch(
            r"vorlix: serving (http://127\.0\.0\.1:\d+/) until SIGINT or SIGTERM", first)
        if not match:
            self.process.kill()
            sys.exit(f"check_page.py: the server's first line is {first!r}, status "
                     f"{self.process.wait()}")
        self.base = match.group(1)

    def _read(self):
        for line in self.process.stderr:
            self.log.append(line)
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def get(self, parameters):
        """The body of the API's answer to `parameters`, a list of (name, value)."""
        url = self.base + "api/identities?" + urllib.parse.urlencode(parameters)
        with urllib.request.urlopen(url, timeout=PAGE_SECONDS) as response:
            return response.read()

    def refusal(self, parameters):
        """The message of the API's refusal of `parameters`: its status 400 and JSON error."""
        try:
            self.get(parameters)
        except urllib.error.HTTPError as error:
            if error.code != 400:
                raise
            return json.loads(error.read())["error"]
        raise AssertionError(f"the API takes {parameters}")

    def stop(self):
        """SIGTERM, and the status it ends with."""
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=SERVER_STOP_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return f"none: still running {SERVER_STOP_SECONDS} s after SIGTERM"


def start_browser(profile, javascript):
    """Headless Chromium with a fresh profile, its console kept for get_log("browser")."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ["--headless=new", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--user-data-dir=" + profile, "--window-size=1000,900"]:
        options.add_argument(argument)
    # The sandbox needs user namespaces that root may not have here.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if not javascript:
        options.add_experimental_option(
            "prefs", {"profile.managed_default_content_settings.javascript": 2})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    # The driver named, so that Selenium never looks for one of its own on the network.
    return webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)


def wait(driver, seconds, condition, what):
    """Waits until `condition(driver)` is true; raises TimeoutException naming `what`. An
    element that the page replaced while the condition read it is looked for again: the page
    rewrites what it says of a record as the record comes."""
    return WebDriverWait(driver, seconds,
                         ignored_exceptions=[NoSuchElementException,
                                             StaleElementReferenceException]).until(
        condition, f"timed out: {what}")


def type_into(driver, element_id, text):
    element = driver.find_element(By.ID, element_id)
    element.clear()
    if text:
        element.send_keys(text)


def press(driver, *keys):
    """Keys pressed wherever the focus is, as a person at the keyboard would."""
    ActionChains(driver).send_keys(*keys).perform()


# A control as the checks name it: its id, or its markup when it has none.
NAME_OF = "const nameOf = (c) => c.id || c.outerHTML;"


def active_id(driver):
    return driver.execute_script(NAME_OF + "return nameOf(document.activeElement);")


def tab_to(driver, element_id, failures, case):
    """Presses Tab until `element_id` has the focus; checks that its focus is drawn."""
    for _ in range(30):
        if active_id(driver) == element_id:
            break
        press(driver, Keys.TAB)
    else:
        failures.check(False, f"{case}: Tab never reached #{element_id}")
        return False
    outline = driver.execute_script(
        "const style = getComputedStyle(document.activeElement);"
        "return [style.outlineStyle, style.outlineWidth];")
    return failures.check(outline[0] != "none" and outline[1] != "0px",
                          f"{case}: #{element_id} with the focus has no outline: {outline}")


def shown(driver):
    """The seed and ordinal that the page says it showed, once its record has come."""
    values = [driver.find_elements(By.ID, name) for name in ("shown-seed", "shown-ordinal")]
    if not all(values) or driver.find_element(By.ID, "status").get_attribute("aria-busy") != "false":
        return None
    return tuple(found[0].text for found in values)


def record_text(driver):
    return driver.find_element(By.ID, "record").get_property("textContent")


def status_text(driver):
    return driver.find_element(By.ID, "status").get_property("textContent")


def field_value(driver, element_id):
    return driver.find_element(By.ID, element_id).get_property("value")


def content_rows(box):
    """The words of a text record: each row between the box's bars, blanks run together."""
    rows = (re.fullmatch(r" \| (.*)\|", row) for row in box.split("\n"))
    return [" ".join(row.group(1).split()) for row in rows if row and row.group(1).strip()]


# The records asked for: the seed and ordinal typed in (None leaves the ordinal as the page has
# it), the button, and how it is pressed. A seed left empty is drawn by the server, and the page
# must say which; seed 0 is a seed like any other, not an empty one; the largest seed and
# ordinal are past what a JavaScript number holds exactly, and the largest ordinal has no next.
RECORD_CASES = [
    ("Female clicked, the seed left empty", "", None, "female", "click"),
    ("Male by Tab and Enter, seed 42, ordinal 3", "42", "3", "male", "enter"),
    ("Female by Tab and Space, the seed left empty, ordinal 7", "", "7", "female", "space"),
    ("Female clicked, seed 0, ordinal 2", "0", "2", "female", "click"),
    ("Male clicked, the largest seed and ordinal", LARGEST_SEED, LARGEST_ORDINAL, "male",
     "click"),
    ("Female clicked, seed 1, ordinal 1", "1", "1", "female", "click"),
    # The us set's wider box, as the API writes it.
    ("Male clicked, the us set, seed 7, ordinal 4", "7", "4", "male", "click", "us"),
]


def press_for(driver, failures, case, how, sex):
    """Asks for a record: `how` is click, enter or space (Tab to the button of `sex`, then that
    key), or the id of a field to press Enter in. Then waits until the page has answered: the
    status line replaces what it said of an earlier record. False when Tab cannot reach it."""
    before = driver.find_elements(By.ID, "shown-ordinal")
    if how == "click":
        driver.find_element(By.ID, sex).click()
    elif how in ("enter", "space"):
        if not tab_to(driver, sex, failures, case):
            return False
        press(driver, Keys.ENTER if how == "enter" else Keys.SPACE)
    else:
        driver.find_element(By.ID, how).send_keys(Keys.ENTER)
    if before:
        wait(driver, PAGE_SECONDS, staleness_of(before[0]), f"{case}: an answer to the press")
    return True


def check_shown_record(driver, server, failures, case, sex, seed, ordinal):
    """Waits for the record the page shows; checks it against the API's for the seed and
    ordinal the page reports, and those against what was typed in; with a seed, the ordinal
    field must have moved on to the next identity, the one the next press shows. Returns the
    seed."""
    try:
        shown_seed, shown_ordinal = wait(driver, PAGE_SECONDS, shown, "")
    except TimeoutException:
        raise TimeoutException(f"no record shown in {PAGE_SECONDS} s; the page says "
                               f"{status_text(driver)!r}")
    if seed:
        failures.check(shown_seed == seed, f"{case}: the page says seed {shown_seed!r}")
    else:
        failures.check(re.fullmatch(r"[0-9]+", shown_seed),
                       f"{case}: the page says seed {shown_seed!r} for the one drawn")
    failures.check(shown_ordinal == (ordinal or "1"),
                   f"{case}: the page says ordinal {shown_ordinal!r}, not {ordinal or '1'}")
    data_set = field_value(driver, "data")
    expected = server.get([("format", "text"), ("count", "1"), ("seed", shown_seed),
                           ("first", shown_ordinal), ("sex", sex),
                           ("data", data_set)]).decode("utf-8")
    failures.check(record_text(driver) == expected,
                   f"{case}: the record shown is\n{record_text(driver)}\nnot the API's {sex} "
                   f"identity {shown_ordinal} of seed {shown_seed} of {data_set}\n{expected}")
    if not seed:
        following = ordinal or "1"
    elif ordinal == LARGEST_ORDINAL:
        following = ordinal
    else:
        following = str(int(ordinal or "1") + 1)
    failures.check(field_value(driver, "ordinal") == following,
                   f"{case}: the ordinal field reads {field_value(driver, 'ordinal')!r} after "
                   f"the record, not {following}")
    return shown_seed


def ask_for_record(driver, server, failures, case, seed, ordinal, sex, how, data_set="classic"):
    driver.get(server.base)
    Select(driver.find_element(By.ID, "data")).select_by_value(data_set)
    type_into(driver, "seed", seed)
    if ordinal is not None:
        type_into(driver, "ordinal", ordinal)
    if not press_for(driver, failures, case, how, sex):
        return
    drawn = check_shown_record(driver, server, failures, case, sex, seed, ordinal)
    if seed:
        return
    # With the seed still left empty, the next record has a seed of its own, and the page says
    # which.
    press_for(driver, failures, case, "click", sex)
    wait(driver, PAGE_SECONDS, lambda d: (shown(d) or (drawn,))[0] != drawn,
         f"{case}: another seed drawn for a second record")
    check_shown_record(driver, server, failures, case + ", again", sex, seed, ordinal)


# Presses one after another, seed 42 and ordinal 5 typed in once: each record is the seed's next
# identity, whichever button or key asks for it, as the menu's k-th record is identity k of its
# seed. Enter in a field asks as the button pressed last did, Male before any.
SEEDED_PRESSES = [
    ("Enter in the seed field, before any button", "seed", "male"),
    ("Female clicked", "click", "female"),
    ("Enter in the ordinal field, after Female", "ordinal", "female"),
    ("Male by Tab and Space", "space", "male"),
]


def press_on(driver, server, failures):
    driver.get(server.base)
    type_into(driver, "seed", "42")
    type_into(driver, "ordinal", "5")
    for number, (name, how, sex) in enumerate(SEEDED_PRESSES):
        case = f"seed 42 from ordinal 5, press {number + 1}, {name}"
        if not press_for(driver, failures, case, how, sex):
            return
        check_shown_record(driver, server, failures, case, sex, "42", str(5 + number))


def check_records(driver, server, failures):
    for case in RECORD_CASES:
        run_case(failures, case[0], ask_for_record, driver, server, failures, *case)
    run_case(failures, "presses one after another", press_on, driver, server, failures)


# Numbers the API would refuse, typed in after a record was shown, and how the press is made
# (a field's id: Enter in it): the page must say what is wrong, ask for nothing, clear the
# record and leave the ordinal as it was.
REFUSED_CASES = [
    ("a seed with a letter", "12a", "1", "seed", "click"),
    ("a seed one past the largest, Enter in it", "18446744073709551616", "1", "seed", "seed"),
    ("a negative seed", "-1", "1", "seed", "click"),
    ("ordinal 0, Enter in it", "5", "0", "ordinal", "ordinal"),
    ("an ordinal one past the largest", "5", "9223372036854775808", "ordinal", "click"),
]


def api_requests(driver):
    return driver.execute_script(
        "return performance.getEntriesByType('resource').map((entry) => entry.name)"
        ".filter((name) => name.includes('/api/'))")


def refuse(driver, server, failures, case, seed, ordinal, wrong, how):
    driver.get(server.base)
    empty = record_text(driver)
    type_into(driver, "seed", "42")
    press_for(driver, failures, case, "click", "male")
    check_shown_record(driver, server, failures, case + ", the record before", "male", "42", "1")
    type_into(driver, "seed", seed)
    type_into(driver, "ordinal", ordinal)
    if not press_for(driver, failures, case, how, "male"):
        return
    told = status_text(driver)
    failures.check(wrong in told.lower(), f"{case}: the page says {told!r}")
    failures.check(record_text(driver) == empty,
                   f"{case}: the record is not cleared:\n{record_text(driver)}")
    failures.check(field_value(driver, "ordinal") == ordinal,
                   f"{case}: the ordinal field reads {field_value(driver, 'ordinal')!r}")
    failures.check(driver.find_element(By.ID, wrong).get_attribute("aria-invalid") == "true" and
                   active_id(driver) == wrong,
                   f"{case}: #{wrong} is not marked wrong with the focus on it")
    asked = api_requests(driver)
    failures.check(len(asked) == 1, f"{case}: the page asked the server anyway: {asked[1:]}")


def check_refusals(driver, server, failures):
    for case in REFUSED_CASES:
        run_case(failures, case[0], refuse, driver, server, failures, *case)


# Each element that shows text, and each control, as [name, colour, the background colours
# of it and of each element it is in, the innermost first]; with `active`, the control with the
# focus alone. A control's value and placeholder are text too.
TEXT_COLOURS = """
const active = arguments[0];
const nameOf = (e) => e.id ? '#' + e.id :
    e.tagName.toLowerCase() + ' "' + e.textContent.trim().slice(0, 40) + '"';
const grounds = (e) => {
  const colours = [];
  for (let at = e; at; at = at.parentElement) colours.push(getComputedStyle(at).backgroundColor);
  return colours;
};
const shown = new Set();
if (active) {
  shown.add(document.activeElement);
} else {
  const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node; (node = texts.nextNode());) {
    if (node.data.trim() && node.parentElement.getClientRects().length) {
      shown.add(node.parentElement);
    }
  }
  for (const control of document.querySelectorAll('input:not([type=hidden]), select')) {
    shown.add(control);
  }
}
const measured = [...shown].map((e) => [nameOf(e), getComputedStyle(e).color, grounds(e)]);
for (const e of shown) {
  if (e.placeholder) {
    measured.push([nameOf(e) + '::placeholder', getComputedStyle(e, '::placeholder').color,
                   grounds(e)]);
  }
}
return measured;
"""


def colour_of(text):
    """(red, green, blue, alpha) of a computed colour, rgb() or rgba(); None for another form."""
    match = re.fullmatch(r"rgba?\(([\d.]+), ([\d.]+), ([\d.]+)(?:, ([\d.]+))?\)", text)
    if not match:
        return None
    red, green, blue, alpha = match.groups()
    return (float(red), float(green), float(blue), float(alpha) if alpha else 1.0)


def over(top, beneath):
    """`top` drawn over the opaque `beneath`."""
    alpha = top[3]
    return tuple(top[i] * alpha + beneath[i] * (1 - alpha) for i in range(3)) + (1.0,)


def luminance(colour):
    """WCAG 2.x relative luminance of an opaque sRGB colour."""
    def linear(value):
        value /= 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(value) for value in colour[:3])
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(one, other):
    lighter, darker = sorted((luminance(one), luminance(other)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def check_contrast(driver, failures, label, active=False):
    """Every text on the page, or the control with the focus, at 4.5:1 or more on the colour
    beneath it: its own background over those of the elements it is in, over the white of an
    empty canvas. Returns the names of what was measured."""
    measured = driver.execute_script(TEXT_COLOURS, active)
    for name, colour, grounds in measured:
        text, layers = colour_of(colour), [colour_of(ground) for ground in grounds]
        if not failures.check(text and all(layers),
                              f"{label}: {name} has colours that cannot be read: {colour} on "
                              f"{grounds}"):
            continue
        ground = (255.0, 255.0, 255.0, 1.0)
        for layer in reversed(layers):
            ground = over(layer, ground)
        ratio = contrast(over(text, ground), ground)
        failures.check(ratio >= 4.5, f"{label}: {name}, {colour} on {ground[:3]}, has a contrast "
                                     f"of {ratio:.2f}:1, below 4.5:1")
    return [name for name, _, _ in measured]


def check_page_itself(driver, server, failures):
    """Colours, contrast, labels and tab order of the page as it loads."""
    driver.get(server.base)
    styles = driver.execute_script(
        "const record = getComputedStyle(document.getElementById('record'));"
        "const body = getComputedStyle(document.body);"
        "return {record: record.color, recordFont: record.fontFamily, text: body.color,"
        "        background: body.backgroundColor};")
    # The PC palette's light red, light grey and black.
    wanted = {"record": "rgb(255, 85, 85)", "recordFont": "monospace",
              "text": "rgb(170, 170, 170)", "background": "rgb(0, 0, 0)"}
    failures.check(styles == wanted, f"the page's colours and font are {styles}, not {wanted}")
    failures.check(record_text(driver).startswith("  ------=Your Personal Info.=------\n"),
                   f"the page opens without the record box: {record_text(driver)!r}")
    measured = check_contrast(driver, failures, "the page as it loads")
    failures.check("#record" in measured and "#fields" in measured,
                   f"the contrast of the record and the fields is not measured: {measured}")

    controls = driver.execute_script(
        NAME_OF + "return [...document.querySelectorAll('input, select, button, textarea')]"
        ".filter((c) => c.type !== 'hidden' && !c.disabled)"
        ".map((c) => [nameOf(c),"
        "             c.tagName === 'BUTTON' ? c.textContent.trim() :"
        "             [...c.labels].map((l) => l.textContent.trim()).join(' ')]);")
    unlabelled = [control for control, label in controls if not label]
    failures.check(not unlabelled, f"controls without a label: {unlabelled}")
    labels = {control: label for control, label in controls}
    failures.check(labels.get("male") == "Male" and labels.get("female") == "Female",
                   f"the buttons are labelled {labels.get('male')!r} and {labels.get('female')!r}")

    # Tab from the top visits every control once, in the order the page shows them, each as
    # readable with the focus as without.
    order = [control for control, _ in controls]
    visited = []
    for _ in order:
        press(driver, Keys.TAB)
        visited.append(active_id(driver))
        check_contrast(driver, failures, f"with the focus on {visited[-1]}", active=True)
    failures.check(visited == order, f"Tab visits {visited}, not {order}")


def accessibility_tree(driver):
    """Chromium's accessibility tree, what a screen reader is given: its nodes by id."""
    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    return {node["nodeId"]: node for node in nodes}


def properties_of(node):
    return {item["name"]: item["value"].get("value") for item in node.get("properties", [])}


def element_id_of(driver, node):
    """The id attribute of the element behind an accessibility node, or None."""
    if "backendDOMNodeId" not in node:
        return None
    element = driver.execute_cdp_cmd("DOM.describeNode",
                                     {"backendNodeId": node["backendDOMNodeId"]})["node"]
    attributes = element.get("attributes", [])
    return dict(zip(attributes[::2], attributes[1::2])).get("id")


def spoken(tree, node):
    """The text a screen reader reads of `node`: its text nodes, in order."""
    if node.get("ignored"):
        return ""
    if node["role"].get("value") == "StaticText":
        return node.get("name", {}).get("value", "")
    return "".join(spoken(tree, tree[child]) for child in node.get("childIds", []) if child in tree)


def check_screen_reader(driver, server, failures):
    """With a record shown, a screen reader must find the status line as the page's live region
    (the download form's own status line the only other), hear the record's words there, and
    meet none of the box's dashes and bars anywhere."""
    case = "what a screen reader is given"
    driver.get(server.base)
    type_into(driver, "seed", "42")
    press_for(driver, failures, case, "click", "female")
    check_shown_record(driver, server, failures, case, "female", "42", "1")
    tree = accessibility_tree(driver)
    live = {element_id_of(driver, node): node for node in tree.values()
            if not node.get("ignored") and properties_of(node).get("live") in ("polite",
                                                                               "assertive")}
    failures.check(sorted(live, key=str) == ["download-status", "status"],
                   f"{case}: the live regions are {sorted(live, key=str)}, not the status lines")
    said = " ".join(spoken(tree, live["status"]).split()) if "status" in live else ""
    rows = content_rows(record_text(driver))
    unsaid = [row for row in rows if row not in said]
    failures.check(rows and not unsaid,
                   f"{case}: the status line says {said!r}, without the record's {unsaid}")
    drawn = [name for name in (node.get("name", {}).get("value", "") for node in tree.values()
                               if not node.get("ignored") and
                               node["role"].get("value") == "StaticText")
             if "|" in name or "--" in name]
    failures.check(not drawn, f"{case}: a screen reader reads the box: {drawn}")


# Batches downloaded through the form: format, fields, count, seed and sex as typed in, and how
# the form is sent: its button clicked, or Enter in one of its fields. A seed left empty draws
# one for the batch, whose shape alone can be checked.
DOWNLOAD_CASES = [
    ("csv", "id,first_name,last_name,email", "25", "42", "female", "click"),
    ("json-array", "", "3", "0", "", "count"),
    ("text", "", "2", LARGEST_SEED, "male", "batch-seed"),
    ("sql", "id,zip,phone", "2500", "9", "", "fields"),
    ("tsv", "first_name,sex,zip", "5", "", "male", "click"),
    ("csv", "id,first_name,county,latitude", "10", "7", "", "click", "us"),
]

# Forms the API refuses, which the page lets through: with JavaScript it must tell the API's
# message for the very parameters it would send, and stay where it is.
REFUSED_DOWNLOAD_CASES = [
    ("a field that is not one", "csv", "id,nope", "5", "1", "", "click"),
    ("a field named twice", "json", "zip,id,zip", "5", "", "female", "fields"),
    ("a count past the largest", "tsv", "", "2000000", "1", "", "count"),
    ("a seed past the largest", "text", "", "3", "18446744073709551616", "male", "batch-seed"),
]


def fill_in_and_send(driver, case):
    """Fills in the download form and sends it as `how` says. Returns the parameters as the
    form sends them: a field left empty as an empty value, one turned off not at all."""
    form_format, fields, count, seed, sex, how = case[:6]
    data_set = case[6] if len(case) > 6 else "classic"
    Select(driver.find_element(By.ID, "format")).select_by_value(form_format)
    parameters = [("format", form_format)]
    if driver.find_element(By.ID, "fields").is_enabled():
        type_into(driver, "fields", fields)
        parameters.append(("fields", fields))
    type_into(driver, "count", count)
    type_into(driver, "batch-seed", seed)
    Select(driver.find_element(By.ID, "sex")).select_by_value(sex)
    Select(driver.find_element(By.ID, "batch-data")).select_by_value(data_set)
    if how == "click":
        driver.find_element(By.CSS_SELECTOR, "#download button[type=submit]").click()
    else:
        driver.find_element(By.ID, how).send_keys(Keys.ENTER)
    return parameters + [("count", count), ("seed", seed), ("sex", sex), ("data", data_set),
                         ("download", "yes")]


def download(driver, server, failures, label, directory, case):
    driver.get(server.base)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": directory})
    parameters = fill_in_and_send(driver, case)
    form_format, fields, count, seed, sex, _ = case[:6]

    def saved(_):
        names = os.listdir(directory)
        return names if names and not any(name.endswith(".crdownload") for name in names) else None

    names = wait(driver, DOWNLOAD_SECONDS, saved, f"{label}: the download saved in {directory}")
    if not failures.check(len(names) == 1, f"{label}: the download saved {names}"):
        return
    with open(os.path.join(directory, names[0]), "rb") as file:
        got = file.read()
    print(f"{label}: saved {names[0]}, {len(got)} bytes", flush=True)
    failures.check(driver.current_url == server.base,
                   f"{label}: the browser left the page for {driver.current_url}")
    if seed:
        failures.check(got == server.get(parameters),
                       f"{label}: the file differs from the API's batch of {parameters}")
        return
    # tsv of first_name, sex and zip: the header, then a row for each identity of the sex.
    lines = got.decode("utf-8").split("\n")
    failures.check(lines[-1] == "" and len(lines) == int(count) + 2,
                   f"{label}: {len(lines) - 1} lines, not a header and {count} rows")
    failures.check(lines[0] == fields.replace(",", "\t"), f"{label}: the header is {lines[0]!r}")
    rows = [line.split("\t") for line in lines[1:-1]]
    failures.check(all(len(row) == 3 and re.fullmatch(r"[A-Z][A-Za-z]*", row[0]) and
                       row[1] == sex and re.fullmatch(r"[0-9]{5}", row[2]) for row in rows),
                   f"{label}: rows not of a first name, {sex} and a zip: {rows}")


def check_downloads(driver, server, failures, label, scratch):
    for number, case in enumerate(DOWNLOAD_CASES):
        # A directory for each, so that each file saved is told apart.
        directory = tempfile.mkdtemp(prefix=f"download-{number}-", dir=scratch)
        name = f"{label}, download {case}"
        run_case(failures, name, download, driver, server, failures, name, directory, case)


# What Chromium's console says of a request that the server refused with status 400.
REFUSED_LOAD = re.compile(r"(\S+) - Failed to load resource: the server responded with a "
                          r"status of 400 \(Bad Request\)")


def refused_download(driver, server, failures, case, directory):
    name = f"a download refused, {case[0]}"
    driver.get(server.base)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": directory})
    parameters = fill_in_and_send(driver, case[1:])
    expected = server.refusal(parameters)
    told = wait(driver, PAGE_SECONDS,
                lambda d: d.find_element(By.ID, "download-status").get_property("textContent"),
                f"{name}: a message in the page")
    failures.check(told == expected, f"{name}: the page says {told!r}, not the API's {expected!r}")
    failures.check(driver.current_url == server.base,
                   f"{name}: the browser left the page for {driver.current_url}")
    asked = api_requests(driver)
    failures.check(len(asked) == 1 and urllib.parse.parse_qsl(
                       urllib.parse.urlsplit(asked[0]).query, keep_blank_values=True) == parameters,
                   f"{name}: the page asked {asked}, not once with the form's {parameters}")
    failures.check(not os.listdir(directory), f"{name}: a file saved: {os.listdir(directory)}")
    # The console tells of the refusal the page asked for, and of nothing else.
    logged = [entry for entry in driver.get_log("browser")
              if entry["level"] in ("SEVERE", "WARNING")]
    others = [entry for entry in logged
              if not (REFUSED_LOAD.fullmatch(entry["message"]) and
                      REFUSED_LOAD.fullmatch(entry["message"]).group(1) in asked)]
    failures.check(not others, f"{name}: the console holds {others}")


def check_refused_downloads(driver, server, failures, scratch):
    for number, case in enumerate(REFUSED_DOWNLOAD_CASES):
        directory = tempfile.mkdtemp(prefix=f"refused-{number}-", dir=scratch)
        run_case(failures, case[0], refused_download, driver, server, failures, case, directory)
    check_contrast(driver, failures, "with a download refused")


def check_console(driver, failures, label):
    """No warning or error in the browser's console (get_log empties it)."""
    logged = [entry for entry in driver.get_log("browser")
              if entry["level"] in ("SEVERE", "WARNING")]
    failures.check(not logged, f"{label}: the console holds {logged}")


def check_loaded_only_from(driver, server, failures, label):
    loaded = driver.execute_script(
        "return performance.getEntriesByType('resource').map((entry) => entry.name)")
    foreign = [name for name in loaded if not name.startswith(server.base)]
    failures.check(not foreign, f"{label}: the page loaded {foreign}")


def session(server, failures, scratch, javascript, screenshot):
    """One browser: with JavaScript, everything; without, the download form alone."""
    label = "with JavaScript" if javascript else "without JavaScript"
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    driver = start_browser(profile, javascript)
    try:
        if javascript:
            run_case(failures, "the page as it loads", check_page_itself, driver, server,
                     failures)
            check_records(driver, server, failures)
            # The last record shown, and its words for a screen reader.
            run_case(failures, "what a screen reader is given", check_screen_reader, driver,
                     server, failures)
            driver.save_screenshot(screenshot)
            print("screenshot:", screenshot, flush=True)
            check_contrast(driver, failures, "with a record shown")
            check_loaded_only_from(driver, server, failures, label)
            check_refusals(driver, server, failures)
            check_contrast(driver, failures, "with a number refused")
            check_console(driver, failures, label + ", records")
            check_refused_downloads(driver, server, failures, scratch)
        else:
            driver.get(server.base)
            # Without scripts the browser shows what <noscript> holds as elements.
            failures.check(driver.find_elements(By.CSS_SELECTOR, "noscript p"),
                           f"{label}: JavaScript runs all the same")
        check_downloads(driver, server, failures, label, scratch)
        check_console(driver, failures, label)
    finally:
        driver.quit()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: check_page.py PROGRAM [SCREENSHOT]")
    program = sys.argv[1]
    screenshot = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else "check_page.png")
    failures = Failures()
    server = Server(program)
    print("serving at", server.base, flush=True)
    with tempfile.TemporaryDirectory(prefix="check_page-") as scratch:
        try:
            for javascript in (True, False):
                session(server, failures, scratch, javascript, screenshot)
        except WebDriverException as error:
            failures.check(False, f"the browser: {error.msg}")
        finally:
            status = server.stop()
    failures.check(status == 0, f"the server ended with status {status} after SIGTERM")
    if failures.messages:
        sys.stderr.write("the server's log, last lines:\n" + "".join(server.log[-20:]))
        sys.exit(f"check_page.py: {len(failures.messages)} checks failed")
    print("the page: every check passed")


if __name__ == "__main__":
    main()
