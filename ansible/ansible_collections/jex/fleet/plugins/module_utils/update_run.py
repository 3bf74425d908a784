# -*- coding: utf-8 -*-
# One run of "updater -m 2 -o json", read from its JSON lines into one record per printer, and
# the rules that decide whether the run failed. Events and outcomes are told apart by their keys
# and result codes, never by their texts, which may change wording.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.jex.fleet.plugins.module_utils.json_lines import read_json_lines

UPDATED = 0
ALREADY_UP_TO_DATE = 16

# Exit codes that end a run well: 0 everything updated, 7 the printer was already up to date.
# 8 ("several problems") also counts up-to-date printers, so it is judged by the printers.
GOOD_EXIT_CODES = (0, 7)
SEVERAL_PROBLEMS = 8

WOULD_UPDATE = "Would be updated"
WOULD_NOT_UPDATE = "Up to date, would not be updated"


class UpdateRun:
    """What the JSON lines of one run tell: the package version, the printers and whether the run reached its end."""

    def __init__(self, package, found, printers, ended):
        self.package = package
        self.found = found
        self.printers = printers
        self.ended = ended


def _printer(event, address):
    return {
        "device": event.get("device"),
        "address": address,
        "outcome": event.get("outcome"),
        "cause": event.get("cause"),
        "old_version": event.get("oldVersion"),
        "new_version": event.get("newVersion"),
        "result": event.get("result"),
    }


def read_update_run(text):
    package = None
    found = []
    addresses = {}
    # A printer confirmed late has a second outcome, which replaces its first in place.
    outcomes = {}
    ended = False
    for event in read_json_lines(text):
        kind = event.get("event")
        device = event.get("device")
        if kind == "run-start":
            package = event.get("package")
        elif kind == "device-found":
            found.append(event)
            addresses[device] = event.get("address")
        elif kind == "device-outcome":
            outcomes[device] = _printer(event, addresses.get(device))
        elif kind == "run-end":
            ended = True
    return UpdateRun(package, found, list(outcomes.values()), ended)


def listed_printers(run, force):
    """The printers of a list-mode run with what a real run would do to each, touching none.

    A printer whose firmware text is the package's is up to date; any other, or one that gave no
    version, would be updated. Entries that were not found or do not fit keep their own outcome.
    """
    printers = []
    for event in run.found:
        version = event.get("version")
        current = version is not None and run.package is not None and version.upper() == run.package.upper()
        would_update = force or not current
        printers.append({
            "device": event.get("device"),
            "address": event.get("address"),
            "outcome": WOULD_UPDATE if would_update else WOULD_NOT_UPDATE,
            "cause": None,
            "old_version": version,
            "new_version": run.package if would_update else version,
            "result": None,
        })
    return run.printers + printers


def printer_errors(printers):
    """The printers that were neither updated nor already up to date (a listed printer has no result)."""
    return [p for p in printers if p["result"] is not None and p["result"] not in (UPDATED, ALREADY_UP_TO_DATE)]


def exit_code_failed(exit_code, printers):
    if exit_code in GOOD_EXIT_CODES:
        return False
    if exit_code == SEVERAL_PROBLEMS:
        return bool(printer_errors(printers))
    return True


def describe(printer):
    text = "%s: %s" % (printer["device"], printer["outcome"])
    if printer["cause"]:
        text += " (%s)" % printer["cause"]
    return text


def failure_message(exit_code, run, printers, fail_on_printer_error):
    """Why the task fails, or None: a run that did not reach its end always fails; printers fail it unless told not to."""
    if not run.ended:
        return ("the updater ended with exit code %d before it finished a run (a preset exit code in the registry "
                "ends it at once; see its standard error)" % exit_code)
    if not fail_on_printer_error:
        return None
    errors = printer_errors(printers)
    if errors:
        return "the updater ended with exit code %d: %s" % (exit_code, "; ".join(describe(p) for p in errors))
    if exit_code_failed(exit_code, printers):
        return "the updater ended with exit code %d" % exit_code
    return None
