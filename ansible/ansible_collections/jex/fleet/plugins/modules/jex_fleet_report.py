#!/usr/bin/python
# -*- coding: utf-8 -*-
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: jex_fleet_report
short_description: Write every site's printers into one JSON report and one CSV table
description:
  - Takes the result of M(jex.fleet.jex_update) at each site (or of the task that failed before it)
    and writes C(fleet-report.json) and C(fleet-report.csv) into C(dest).
  - The JSON file lists the sites, each with its exit code, whether it failed and why, and its printers;
    the CSV table has one row per printer, and one row for a site that failed before it reported any printer.
  - "Meant to run on the controller: C(delegate_to: localhost) with C(run_once)."
version_added: "1.0.0"
options:
  dest:
    description: Directory of the report files; made when missing.
    type: path
    required: true
  sites:
    description: One entry per site.
    type: list
    elements: dict
    required: true
    suboptions:
      site:
        description: The site's name, usually its inventory name.
        type: str
        required: true
      run:
        description: The registered result of M(jex.fleet.jex_update) at the site, or of the task that failed there.
        type: dict
        default: {}
attributes:
  check_mode:
    support: full
"""

EXAMPLES = r"""
- name: Write the fleet report on the controller
  jex.fleet.jex_fleet_report:
    dest: /srv/jex-reports
    sites:
      - site: berlin
        run: "{{ hostvars['berlin'].update }}"
  delegate_to: localhost
  run_once: true
"""

RETURN = r"""
json_path:
  description: The JSON report.
  returned: always
  type: str
  sample: /srv/jex-reports/fleet-report.json
csv_path:
  description: The CSV table.
  returned: always
  type: str
  sample: /srv/jex-reports/fleet-report.csv
"""

import csv
import io
import json
import os
import tempfile

from ansible.module_utils.basic import AnsibleModule

CSV_COLUMNS = ["site", "device", "address", "outcome", "cause", "old_version", "new_version", "result"]
NOT_RUN = "Not run"


def site_record(entry):
    run = entry["run"]
    failed = bool(run.get("failed"))
    return {
        "site": entry["site"],
        "exit_code": run.get("exit_code"),
        "failed": failed,
        "message": run.get("msg") if failed else None,
        "printers": run.get("printers", []),
    }


def csv_text(sites):
    text = io.StringIO()
    writer = csv.DictWriter(text, fieldnames=CSV_COLUMNS, extrasaction="ignore", lineterminator="\n")
    writer.writeheader()
    for site in sites:
        if not site["printers"]:
            writer.writerow({"site": site["site"], "outcome": NOT_RUN, "cause": site["message"]})
        for printer in site["printers"]:
            writer.writerow(dict(printer, site=site["site"]))
    return text.getvalue()


def write_file(module, path, text):
    """Replaces path with text; True when its content changed."""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as current:
            if current.read() == text:
                return False
    if module.check_mode:
        return True
    descriptor, temporary = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".fleet-report-")
    with os.fdopen(descriptor, "w", encoding="utf-8") as out:
        out.write(text)
    module.atomic_move(temporary, path)
    return True


def main():
    module = AnsibleModule(
        argument_spec=dict(
            dest=dict(type="path", required=True),
            sites=dict(type="list", elements="dict", required=True, options=dict(
                site=dict(type="str", required=True),
                run=dict(type="dict", default={}),
            )),
        ),
        supports_check_mode=True,
    )
    dest = module.params["dest"]
    sites = [site_record(entry) for entry in module.params["sites"]]
    if not module.check_mode and not os.path.isdir(dest):
        try:
            os.makedirs(dest)
        except OSError as error:
            module.fail_json(msg="the report directory %s cannot be made: %s" % (dest, error))
    json_path = os.path.join(dest, "fleet-report.json")
    csv_path = os.path.join(dest, "fleet-report.csv")
    try:
        changed = write_file(module, json_path, json.dumps({"sites": sites}, indent=2) + "\n")
        changed = write_file(module, csv_path, csv_text(sites)) or changed
    except (IOError, OSError) as error:
        module.fail_json(msg="the report cannot be written into %s: %s" % (dest, error))
    module.exit_json(changed=changed, json_path=json_path, csv_path=csv_path)


if __name__ == "__main__":
    main()
