import csv
import io

from ansible_collections.jex.fleet.plugins.modules.jex_fleet_report import csv_text, site_record

UPDATED = {"device": "A@127.0.0.2", "address": "127.0.0.2:9716", "outcome": "Updated", "cause": None,
           "old_version": "M612_V061511_00", "new_version": "M612_V082511_00", "result": 0}
SKIPPED = dict(UPDATED, device="B, the second", outcome="Up to date, not updated", result=16)


def test_sites_keep_their_exit_code_and_say_why_they_failed():
    good = site_record({"site": "a", "run": {"changed": True, "exit_code": 0, "printers": [UPDATED]}})
    copy_failed = site_record({"site": "b", "run": {"failed": True, "msg": "no space left, says the site"}})
    assert good == {"site": "a", "exit_code": 0, "failed": False, "message": None, "printers": [UPDATED]}
    assert copy_failed == {"site": "b", "exit_code": None, "failed": True, "message": "no space left, says the site",
                           "printers": []}


def test_the_table_has_a_row_per_printer_and_one_for_a_site_without_printers():
    sites = [site_record({"site": "a", "run": {"exit_code": 8, "printers": [UPDATED, SKIPPED]}}),
             site_record({"site": "b", "run": {"failed": True, "msg": "no space left, says the site"}})]
    rows = list(csv.DictReader(io.StringIO(csv_text(sites))))
    assert [(r["site"], r["device"], r["outcome"], r["cause"], r["result"]) for r in rows] == [
        ("a", "A@127.0.0.2", "Updated", "", "0"),
        ("a", "B, the second", "Up to date, not updated", "", "16"),
        ("b", "", "Not run", "no space left, says the site", ""),
    ]
