"""The playbook update-fleet.yml with the real ansible-core against two sites on this machine.

Each site is a host of the inventory with the local connection, its own simulated printers on its
own loopback addresses and its own registry hive, temporary and profile directories. One printer
of site-b is missing. The tests run in file order, as one fleet would be run: --check, the run,
and the run again.
"""
import csv
import json
import os
import re
import subprocess
import time

import pytest

ANSIBLE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN_DIR = os.environ.get("JEX_BIN_DIR", os.path.join(os.path.dirname(ANSIBLE_DIR), "build", "bin"))
OLD = "M612_V061511_00"
PACKAGE = "M612_V082511_00"
# site-b, the one that fails, comes first: with serial its failure must not stop site-a.
SITES = {"site-b": ["127.0.0.71"], "site-a": ["127.0.0.61", "127.0.0.62"]}
# Nothing listens here: site-b's missing printer.
MISSING_ADDRESS = "127.0.0.72"
RECAP = re.compile(r"^(?P<host>\S+)\s+: ok=\d+\s+changed=(?P<changed>\d+)\s+unreachable=\d+\s+failed=(?P<failed>\d+)",
                   re.MULTILINE)


class Printer:
    """One jex-printer-sim on its own loopback address and a free port, with quick restarts."""

    def __init__(self, address, directory):
        self.state_file = os.path.join(directory, "printer-%s.json" % address)
        out_path = os.path.join(directory, "printer-%s.out" % address)
        with open(out_path, "w") as out:
            self.process = subprocess.Popen(
                [os.path.join(BIN_DIR, "jex-printer-sim"), "serve", "--listen", address + ":0",
                 "--flash-seconds", "0.3", "--restart-seconds", "0.5", "--state-file", self.state_file],
                stdout=out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with open(out_path) as out:
                match = re.search(r"^listening (\S+)$", out.read(), re.MULTILINE)
            if match:
                self.endpoint = match.group(1)
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        self.stop()
        with open(out_path) as out:
            pytest.fail("the simulated printer on %s did not start: %s" % (address, out.read()))

    def state(self):
        with open(self.state_file) as state:
            return json.load(state)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


@pytest.fixture(scope="module")
def fleet(tmp_path_factory):
    root = tmp_path_factory.mktemp("fleet")
    printers = {}
    try:
        for site, addresses in SITES.items():
            for address in addresses:
                printers[address] = Printer(address, str(root))
        yield Fleet(root, printers)
    finally:
        for printer in printers.values():
            printer.stop()


class Fleet:
    def __init__(self, root, printers):
        self.root = root
        self.printers = printers
        self.report_dir = root / "reports"
        self.missing = "%s:%s" % (MISSING_ADDRESS, printers[SITES["site-b"][0]].endpoint.split(":")[1])
        self.inventory = root / "inventory.yml"
        self.inventory.write_text(json.dumps({"jex_sites": {
            "vars": {
                "ansible_connection": "local",
                "ansible_python_interpreter": "{{ ansible_playbook_python }}",
                "jex_updater_src": os.path.join(BIN_DIR, "jex"),
                "jex_report_dir": str(self.report_dir),
                "jex_grace": 0,
            },
            "hosts": dict((site, self.site_vars(site)) for site in SITES),
        }}))
        self.environment = dict(os.environ, ANSIBLE_HOME=str(root / "ansible-home"), ANSIBLE_NOCOLOR="1",
                                PYTHONDONTWRITEBYTECODE="1")
        # ansible.cfg beside the playbooks is what finds the collection; the printers are only those named.
        for name in ("ANSIBLE_CONFIG", "ANSIBLE_COLLECTIONS_PATH", "ANSIBLE_COLLECTIONS_PATHS", "JEXCOMM_DEVICES",
                     "JEXCOMM_SCAN"):
            self.environment.pop(name, None)

    def site_dir(self, site):
        return self.root / site

    def site_environment(self, site):
        directory = self.site_dir(site)
        for name in ("temp", "profile"):
            (directory / name).mkdir(parents=True, exist_ok=True)
        return {"JEX_REGISTRY": str(directory / "registry.reg"), "TEMP": str(directory / "temp"),
                "ALLUSERSPROFILE": str(directory / "profile")}

    def site_vars(self, site):
        devices = [self.printers[address].endpoint for address in SITES[site]]
        if site == "site-b":
            devices.append(self.missing)
        return {"jex_printers": devices, "jex_install_dir": str(self.site_dir(site) / "install"),
                "jex_environment": self.site_environment(site)}

    def ansible(self, program, *args):
        return subprocess.run([program, "-i", str(self.inventory)] + list(args), cwd=ANSIBLE_DIR,
                              env=self.environment, capture_output=True, text=True, timeout=300)

    def playbook(self, *args):
        run = self.ansible("ansible-playbook", "playbooks/update-fleet.yml", *args)
        run.recap = dict((m.group("host"), {"changed": int(m.group("changed")), "failed": int(m.group("failed"))})
                         for m in RECAP.finditer(run.stdout))
        return run

    def report(self):
        with open(self.report_dir / "fleet-report.json") as report:
            sites = dict((site["site"], site) for site in json.load(report)["sites"])
        with open(self.report_dir / "fleet-report.csv", newline="") as table:
            rows = list(csv.DictReader(table))
        return sites, rows

    def printer_of(self, sites, site, device):
        return next(p for p in sites[site]["printers"] if p["device"] == device)


def assert_site_b_failed_for_its_missing_printer(fleet, run, sites):
    assert run.returncode == 2, run.stdout + run.stderr
    assert run.recap["site-a"]["failed"] == 0
    assert run.recap["site-b"]["failed"] == 1
    assert sites["site-b"]["failed"]
    assert fleet.missing in sites["site-b"]["message"]
    missing = fleet.printer_of(sites, "site-b", fleet.missing)
    assert missing["result"] == 24
    assert missing["cause"]


def test_check_mode_one_site_at_a_time_reports_what_would_be_updated_and_touches_no_printer(fleet):
    run = fleet.playbook("--check", "-e", "jex_serial=1")
    sites, rows = fleet.report()
    assert_site_b_failed_for_its_missing_printer(fleet, run, sites)
    for address, printer in fleet.printers.items():
        state = printer.state()
        assert state["versions"]["aio"] == OLD
        assert state["files"] == [] and state["restarts"] == 0
        site = next(site for site, addresses in SITES.items() if address in addresses)
        listed = fleet.printer_of(sites, site, printer.endpoint)
        assert (listed["outcome"], listed["new_version"]) == ("Would be updated", PACKAGE)
    assert len(rows) == 4


def test_the_run_updates_every_printer_found_and_reports_the_missing_one(fleet):
    run = fleet.playbook()
    sites, rows = fleet.report()
    assert_site_b_failed_for_its_missing_printer(fleet, run, sites)
    assert run.recap["site-a"]["changed"] > 0
    assert not sites["site-a"]["failed"] and sites["site-a"]["exit_code"] == 0
    for address, printer in fleet.printers.items():
        assert printer.state()["versions"]["aio"] == PACKAGE
    updated = [(row["site"], row["device"]) for row in rows if row["result"] == "0"]
    assert sorted(updated) == sorted((site, fleet.printers[address].endpoint)
                                     for site, addresses in SITES.items() for address in addresses)
    missing_row = next(row for row in rows if row["device"] == fleet.missing)
    assert (missing_row["site"], missing_row["result"]) == ("site-b", "24")
    assert missing_row["cause"] == fleet.printer_of(sites, "site-b", fleet.missing)["cause"]


def test_a_second_run_changes_nothing(fleet):
    run = fleet.playbook("-f", "2")
    sites, _ = fleet.report()
    assert_site_b_failed_for_its_missing_printer(fleet, run, sites)
    assert run.recap == {"site-b": {"changed": 0, "failed": 1}, "site-a": {"changed": 0, "failed": 0}}
    for site in SITES:
        found = [p for p in sites[site]["printers"] if p["device"] != fleet.missing]
        assert [p["result"] for p in found] == [16] * len(SITES[site])
    assert all(printer.state()["restarts"] == 2 for printer in fleet.printers.values())


def test_a_site_can_be_run_alone_and_its_history_read_as_facts(fleet):
    run = fleet.playbook("--limit", "site-a")
    assert run.returncode == 0, run.stdout + run.stderr
    assert list(run.recap) == ["site-a"]

    device = fleet.printers[SITES["site-a"][0]].endpoint
    history = fleet.ansible("ansible", "site-a", "-m", "jex.fleet.jex_history", "-a", json.dumps({
        "executable": os.path.join(BIN_DIR, "jex-history"), "device": device,
        "environment": {"ALLUSERSPROFILE": str(fleet.site_dir("site-a") / "profile")}}))
    assert history.returncode == 0, history.stdout + history.stderr
    facts = json.loads(history.stdout.split(" => ", 1)[1])["ansible_facts"]["jex_history"]
    assert [(a["device"], a["old_version"], a["new_version"], a["result"]) for a in facts] == [
        (device, OLD, PACKAGE, 0)]


@pytest.mark.parametrize("module, options, message", [
    ("jex_update", {"devices": ["127.0.0.61"]}, "missing required arguments: updater"),
    ("jex_update", {"updater": "/bin/true", "devices": ["127.0.0.61"], "colour": "red"},
     "Unsupported parameters for (jex.fleet.jex_update) module: colour"),
    ("jex_update", {"updater": "/bin/true", "devices": ["127.0.0.61"], "parallel": "many"},
     "argument 'parallel' is of type"),
    ("jex_update", {"updater": "/bin/true", "devices": ["127.0.0.61"], "parallel": 0},
     "parallel must be from 1 to 64, not 0"),
    ("jex_update", {"updater": "/bin/true", "devices": ["127.0.0.61,127.0.0.62"]},
     "is not an address or a name"),
    ("jex_update", {"updater": "/nonexistent/jex", "devices": ["127.0.0.61"]},
     "updater /nonexistent/jex is not an executable file"),
    ("jex_history", {"executable": "/bin/true", "since": "2026-05-04", "until": "2026-05-05"},
     "Unsupported parameters for (jex.fleet.jex_history) module: until"),
])
def test_bad_options_fail_with_ansibles_message(fleet, module, options, message):
    run = fleet.ansible("ansible", "site-a", "-m", "jex.fleet." + module, "-a", json.dumps(options))
    assert run.returncode == 2
    assert "FAILED!" in run.stdout
    assert message in run.stdout
