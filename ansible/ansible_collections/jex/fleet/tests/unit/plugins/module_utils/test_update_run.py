import json

import pytest

from ansible_collections.jex.fleet.plugins.module_utils.json_lines import JsonLinesError, read_json_lines, snake_case_keys
from ansible_collections.jex.fleet.plugins.module_utils.update_run import (
    WOULD_NOT_UPDATE,
    WOULD_UPDATE,
    failure_message,
    listed_printers,
    read_update_run,
)

PACKAGE = "M612_V082511_00"
OLD = "M612_V061511_00"


def lines(*events):
    return "\n".join(json.dumps(event) for event in events) + "\n"


def run_start():
    return {"event": "run-start", "time": "2026-05-04T13:07:09.250Z", "package": PACKAGE, "model": "Q300",
            "options": {"parallel": 4, "devices": "127.0.0.2,127.0.0.3,127.0.0.9"}}


def found(device, address, version=OLD):
    return {"event": "device-found", "device": device, "index": 0, "name": device, "address": address,
            "port": address, "version": version}


def outcome(device, result, text, cause=None, old=OLD, new=PACKAGE, **more):
    return dict({"event": "device-outcome", "device": device, "result": result, "outcome": text, "oldVersion": old,
                 "newVersion": new, "seconds": 1.5, "error": None, "cause": cause}, **more)


def run_end(exit_code):
    return {"event": "run-end", "result": 0, "exitCode": exit_code, "counts": {"updated": 1}}


def printer(result, device="127.0.0.2"):
    return {"device": device, "outcome": "some outcome", "cause": "some cause", "result": result}


def test_a_run_gives_one_record_per_printer_in_the_order_reported():
    run = read_update_run(lines(
        run_start(),
        outcome("127.0.0.9", 24, "Not found", cause="no printer answers at this address", old=None, new=None),
        found("A@127.0.0.2", "127.0.0.2:9716"),
        found("B@127.0.0.3", "127.0.0.3:9716"),
        {"event": "device-start", "device": "B@127.0.0.3", "index": 1, "oldVersion": OLD},
        {"event": "progress", "device": "B@127.0.0.3", "percent": 40},
        outcome("B@127.0.0.3", 0, "Updated"),
        outcome("A@127.0.0.2", 9, "Failed", cause="the device refused the firmware file", new=OLD),
        run_end(4),
    ))
    assert run.package == PACKAGE
    assert run.ended
    assert run.printers == [
        {"device": "127.0.0.9", "address": None, "outcome": "Not found", "cause": "no printer answers at this address",
         "old_version": None, "new_version": None, "result": 24},
        {"device": "B@127.0.0.3", "address": "127.0.0.3:9716", "outcome": "Updated", "cause": None,
         "old_version": OLD, "new_version": PACKAGE, "result": 0},
        {"device": "A@127.0.0.2", "address": "127.0.0.2:9716", "outcome": "Failed",
         "cause": "the device refused the firmware file", "old_version": OLD, "new_version": OLD, "result": 9},
    ]


def test_a_later_outcome_of_the_same_printer_replaces_the_first_in_place():
    run = read_update_run(lines(
        run_start(),
        found("A", "127.0.0.2"), found("B", "127.0.0.3"),
        outcome("A", 9, "No answer", cause="did not come back within FlashTimeout (60 s)", new=None),
        outcome("B", 0, "Updated"),
        outcome("A", 0, "Updated (confirmed late)"),
        run_end(0),
    ))
    assert [(p["device"], p["result"], p["cause"]) for p in run.printers] == [("A", 0, None), ("B", 0, None)]


def test_unknown_events_fields_and_outcome_texts_are_carried_by_their_keys():
    run = read_update_run(lines(
        run_start(),
        {"event": "some-new-event", "device": "A"},
        found("A", "127.0.0.2"),
        outcome("A", 14, "Interrupted during the update", cause="interrupted", phase="sending"),
        run_end(4),
    ))
    assert run.printers[0]["outcome"] == "Interrupted during the update"
    assert run.printers[0]["result"] == 14
    assert "phase" not in run.printers[0]


def test_a_run_without_its_end_line_is_not_ended():
    run = read_update_run(lines(run_start(), found("A", "127.0.0.2")))
    assert not run.ended
    assert read_update_run("").package is None


@pytest.mark.parametrize("text, named_line", [
    ('{"event": "run-start"}\n\nnot json\n', 3),
    ('{"event": "run-start"}\n["an", "array"]\n', 2),
    ('{"event": "run-start", "package": "M612_\n', 1),
])
def test_a_line_that_is_no_json_object_is_named(text, named_line):
    with pytest.raises(JsonLinesError, match="line %d " % named_line):
        read_update_run(text)


def test_blank_lines_and_line_ends_of_other_systems_are_skipped():
    assert read_json_lines('{"a": 1}\r\n\r\n  \n{"b": 2}') == [{"a": 1}, {"b": 2}]


def test_keys_take_ansible_style():
    assert snake_case_keys({"id": 3, "oldVersion": "x", "packageVersion": "y", "notFound": 1}) == {
        "id": 3, "old_version": "x", "package_version": "y", "not_found": 1}


@pytest.mark.parametrize("exit_code, results, fail_on_printer_error, fails", [
    (0, [0, 0], True, False),
    (7, [16], True, False),
    # 8 also counts printers that were up to date: the printers decide.
    (8, [16, 16], True, False),
    (8, [16, 9], True, True),
    # The last printer decides the exit code; an earlier one that was not found still fails the task.
    (0, [24, 0], True, True),
    (4, [], True, True),
    (2, [24, 16], False, False),
    (4, [14, 0], False, False),
])
def test_the_task_fails_by_the_exit_code_and_the_printers(exit_code, results, fail_on_printer_error, fails):
    run = read_update_run(lines(run_start(), run_end(exit_code)))
    printers = [printer(result, device="P%d" % i) for i, result in enumerate(results)]
    message = failure_message(exit_code, run, printers, fail_on_printer_error)
    assert (message is not None) == fails
    if fails:
        assert "exit code %d" % exit_code in message


def test_the_failure_names_each_printer_in_trouble_with_its_cause():
    run = read_update_run(lines(run_start(), run_end(8)))
    printers = [printer(16, "A"), printer(24, "B"), dict(printer(9, "C"), cause=None)]
    assert failure_message(8, run, printers, True) == (
        "the updater ended with exit code 8: B: some outcome (some cause); C: some outcome")


@pytest.mark.parametrize("fail_on_printer_error", [True, False])
def test_a_run_that_did_not_finish_always_fails(fail_on_printer_error):
    run = read_update_run(lines(run_start()))
    message = failure_message(0, run, [], fail_on_printer_error)
    assert "before it finished a run" in message


@pytest.mark.parametrize("version, force, would_update", [
    (OLD, False, True),
    (PACKAGE, False, False),
    (PACKAGE.lower(), False, False),
    (None, False, True),
    (PACKAGE, True, True),
])
def test_a_listed_printer_would_be_updated_unless_it_runs_the_package(version, force, would_update):
    run = read_update_run(lines(
        run_start(),
        outcome("127.0.0.9", 24, "Not found", cause="no printer answers at this address", old=None, new=None),
        found("A", "127.0.0.2", version=version),
        run_end(2),
    ))
    printers = listed_printers(run, force)
    assert [p["outcome"] for p in printers] == ["Not found", WOULD_UPDATE if would_update else WOULD_NOT_UPDATE]
    listed = printers[1]
    assert listed["result"] is None
    assert listed["old_version"] == version
    assert listed["new_version"] == (PACKAGE if would_update else version)
