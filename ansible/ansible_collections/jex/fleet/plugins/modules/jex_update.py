#!/usr/bin/python
# -*- coding: utf-8 -*-
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: jex_update
short_description: Update the firmware of the printers that this host reaches
description:
  - Runs a packed updater on the managed host in its non-interactive mode with JSON lines,
    C(updater -m 2 -o json -p PARALLEL -f 1|2 -d DEVICES), and returns one record per printer.
  - The task fails when the updater did not finish a run, and, unless C(fail_on_printer_error) is false,
    when a printer was neither updated nor already up to date or the exit code tells a failure
    (0 and 7 are good; 8 is good when every printer it counts was up to date).
  - In check mode the updater runs its list mode (C(-l 1)) instead, which reads the printers'
    firmware and updates none; a printer whose firmware differs from the package's (or that gave no
    version) is reported as one that would be updated.
version_added: "1.0.0"
options:
  updater:
    description: Path of the packed updater on the managed host.
    type: path
    required: true
  devices:
    description: The printers to update, by network address (C(host) or C(host:port)) or by name.
    type: list
    elements: str
    required: true
  parallel:
    description: How many printers are updated at once (1 to 64).
    type: int
    default: 4
  force:
    description: Update printers that already run the package's firmware too; when false they are left as they are.
    type: bool
    default: false
  grace:
    description:
      - Seconds after which a printer that came back late is asked once more (0 to 86400).
      - The updater's own default applies when not given.
    type: int
  environment:
    description:
      - Variables for the updater's run on top of the host's, for example C(JEX_REGISTRY),
        C(TEMP) and C(ALLUSERSPROFILE).
    type: dict
    default: {}
  fail_on_printer_error:
    description:
      - Whether a printer that failed, was not found or does not fit the package fails the task.
      - When false such printers are only reported in C(printers).
    type: bool
    default: true
attributes:
  check_mode:
    support: full
notes:
  - The updater's history and log go where its C(ALLUSERSPROFILE) points; read the history with M(jex.fleet.jex_history).
"""

EXAMPLES = r"""
- name: Update the printers of this site
  jex.fleet.jex_update:
    updater: /opt/jex/jex
    devices:
      - 192.0.2.11
      - 192.0.2.12
    parallel: 8
    environment:
      ALLUSERSPROFILE: /var/lib/jex
  register: update

- name: Report every printer without failing on the ones that could not be updated
  jex.fleet.jex_update:
    updater: /opt/jex/jex
    devices: "{{ site_printers }}"
    fail_on_printer_error: false
"""

RETURN = r"""
printers:
  description:
    - One record per printer, in the order the updater reported them.
    - In check mode the outcome of a printer that was found is C(Would be updated) or C(Up to date, would not be updated)
      and its result is null.
  returned: always
  type: list
  elements: dict
  contains:
    device:
      description: The printer's name as the updater shows it (the command line's entry for one that was not found).
      type: str
    address:
      description: The printer's network address, null when the updater did not find it.
      type: str
    outcome:
      description: What happened to it, for example C(Updated), C(Up to date, not updated), C(Not found), C(Failed).
      type: str
    cause:
      description: Why it failed, in a few words; null when it did not fail or the cause is not known.
      type: str
    old_version:
      description: The firmware it ran before.
      type: str
    new_version:
      description: The firmware it runs now (in check mode, the one it would run).
      type: str
    result:
      description: The printer's result code (0 updated, 16 already up to date); null in check mode.
      type: int
  sample:
    - device: M612@192.0.2.11:9716
      address: 192.0.2.11
      outcome: Updated
      cause: null
      old_version: M612_V061511_00
      new_version: M612_V082511_00
      result: 0
exit_code:
  description: The updater's exit code.
  returned: always
  type: int
  sample: 0
package:
  description: The firmware version that the updater's package carries.
  returned: when the updater started a run
  type: str
  sample: M612_V082511_00
cmd:
  description: The command that ran.
  returned: always
  type: list
  elements: str
stderr:
  description: The updater's standard error (warnings, errors before a run).
  returned: always
  type: str
"""

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.jex.fleet.plugins.module_utils.json_lines import JsonLinesError
from ansible_collections.jex.fleet.plugins.module_utils.update_run import (
    UPDATED,
    WOULD_UPDATE,
    failure_message,
    listed_printers,
    read_update_run,
)

MAX_PARALLEL = 64
MAX_GRACE_SECONDS = 86400


def check_options(module):
    params = module.params
    if not 1 <= params["parallel"] <= MAX_PARALLEL:
        module.fail_json(msg="parallel must be from 1 to %d, not %d" % (MAX_PARALLEL, params["parallel"]))
    if params["grace"] is not None and not 0 <= params["grace"] <= MAX_GRACE_SECONDS:
        module.fail_json(msg="grace must be from 0 to %d seconds, not %d" % (MAX_GRACE_SECONDS, params["grace"]))
    if not params["devices"]:
        module.fail_json(msg="devices must name at least one printer")
    # The updater takes the list as one comma-separated value.
    for device in params["devices"]:
        if not device.strip() or "," in device:
            module.fail_json(msg="devices: %r is not an address or a name" % device)
    if not os.path.isfile(params["updater"]) or not os.access(params["updater"], os.X_OK):
        module.fail_json(msg="updater %s is not an executable file on this host" % params["updater"])


def updater_command(params, list_only):
    command = [params["updater"], "-m", "2", "-o", "json", "-p", str(params["parallel"]),
               "-d", ",".join(params["devices"])]
    # The updater's own default is to update up-to-date printers too: always say which.
    command += ["-f", "1" if params["force"] else "2"]
    if params["grace"] is not None:
        command += ["-g", str(params["grace"])]
    if list_only:
        command += ["-l", "1"]
    return command


def main():
    module = AnsibleModule(
        argument_spec=dict(
            updater=dict(type="path", required=True),
            devices=dict(type="list", elements="str", required=True),
            parallel=dict(type="int", default=4),
            force=dict(type="bool", default=False),
            grace=dict(type="int"),
            environment=dict(type="dict", default={}),
            fail_on_printer_error=dict(type="bool", default=True),
        ),
        supports_check_mode=True,
    )
    check_options(module)
    params = module.params
    command = updater_command(params, module.check_mode)
    environment = dict((name, str(value)) for name, value in params["environment"].items())
    exit_code, stdout, stderr = module.run_command(command, environ_update=environment)
    result = dict(cmd=command, exit_code=exit_code, stderr=stderr, printers=[], changed=False)
    try:
        run = read_update_run(stdout)
    except JsonLinesError as error:
        module.fail_json(msg="the updater's output cannot be read: %s" % error, **result)
    if run.package is not None:
        result["package"] = run.package
    if module.check_mode:
        result["printers"] = listed_printers(run, params["force"])
        result["changed"] = any(p["outcome"] == WOULD_UPDATE for p in result["printers"])
    else:
        result["printers"] = run.printers
        result["changed"] = any(p["result"] == UPDATED for p in run.printers)
    message = failure_message(exit_code, run, result["printers"], params["fail_on_printer_error"])
    if message:
        module.fail_json(msg=message, **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
