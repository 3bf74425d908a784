#!/usr/bin/python
# -*- coding: utf-8 -*-
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: jex_history
short_description: Read the printer update history of the managed host as facts
description:
  - Runs C(jex-history -o json) on the managed host and sets the fact C(jex_history), one record per
    update attempt, oldest first.
  - Only reads; nothing on the host changes.
version_added: "1.0.0"
options:
  executable:
    description: Path of C(jex-history) on the managed host; looked up in the host's PATH when not given.
    type: path
  device:
    description: Only the attempts of the printer with this name or address.
    type: str
  since:
    description: Only the attempts started at or after this UTC time, for example C(2026-05-04) or C(2026-05-04T13:00).
    type: str
  environment:
    description: Variables for the run on top of the host's; C(ALLUSERSPROFILE) says where the history lies.
    type: dict
    default: {}
attributes:
  check_mode:
    support: full
  facts:
    support: full
notes:
  - A host where no update ever ran has no history yet, and the task fails saying that it cannot be read.
"""

EXAMPLES = r"""
- name: Read this week's attempts at one printer
  jex.fleet.jex_history:
    device: 192.0.2.11
    since: "2026-05-04"
    environment:
      ALLUSERSPROFILE: /var/lib/jex

- name: Show the attempts that did not update their printer
  ansible.builtin.debug:
    msg: "{{ jex_history | rejectattr('result', 'equalto', 0) | list }}"
"""

RETURN = r"""
ansible_facts:
  description: The facts set.
  returned: success
  type: dict
  contains:
    jex_history:
      description: One record per update attempt, oldest first.
      type: list
      elements: dict
      contains:
        id:
          description: The attempt's number in the history.
          type: int
        device:
          description: The printer's name.
          type: str
        address:
          description: Its network address.
          type: str
        model:
          description: The package's model.
          type: str
        old_version:
          description: The firmware before the attempt.
          type: str
        package_version:
          description: The package's firmware.
          type: str
        new_version:
          description: The firmware after the attempt.
          type: str
        result:
          description: The printer's result code (0 updated).
          type: int
        outcome:
          description: What happened, for example C(Updated) or C(Failed).
          type: str
        cause:
          description: Why it failed, in a few words; null when it did not.
          type: str
        started:
          description: When the attempt started (UTC).
          type: str
        ended:
          description: When it ended (UTC).
          type: str
        program:
          description: The program that ran it.
          type: str
      sample:
        - id: 1
          device: M612@192.0.2.11:9716
          address: 192.0.2.11:9716
          model: Talvern Q300-R400 Series
          old_version: M612_V061511_00
          package_version: M612_V082511_00
          new_version: M612_V082511_00
          result: 0
          outcome: Updated
          cause: null
          started: "2026-05-04T13:07:09.250Z"
          ended: "2026-05-04T13:07:15.120Z"
          program: jex -m 2
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.jex.fleet.plugins.module_utils.json_lines import JsonLinesError, read_json_lines, snake_case_keys


def history_command(module):
    params = module.params
    command = [params["executable"] or module.get_bin_path("jex-history", required=True), "-o", "json"]
    if params["device"] is not None:
        command += ["--device", params["device"]]
    if params["since"] is not None:
        command += ["--since", params["since"]]
    return command


def main():
    module = AnsibleModule(
        argument_spec=dict(
            executable=dict(type="path"),
            device=dict(type="str"),
            since=dict(type="str"),
            environment=dict(type="dict", default={}),
        ),
        supports_check_mode=True,
    )
    command = history_command(module)
    environment = dict((name, str(value)) for name, value in module.params["environment"].items())
    exit_code, stdout, stderr = module.run_command(command, environ_update=environment)
    if exit_code != 0:
        module.fail_json(msg=stderr.strip() or "jex-history ended with exit code %d" % exit_code,
                         cmd=command, exit_code=exit_code)
    try:
        attempts = [snake_case_keys(attempt) for attempt in read_json_lines(stdout)]
    except JsonLinesError as error:
        module.fail_json(msg="the output of jex-history cannot be read: %s" % error, cmd=command)
    module.exit_json(changed=False, ansible_facts=dict(jex_history=attempts))


if __name__ == "__main__":
    main()
