# -*- coding: utf-8 -*-
# The JSON lines that the updater ("-o json") and jex-history print: one object per line.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import re


class JsonLinesError(ValueError):
    pass


def read_json_lines(text):
    """Every non-blank line of text as a dict; a line that is no JSON object raises JsonLinesError naming it."""
    objects = []
    for number, line in enumerate(text.splitlines(), start=1):
        if not line.strip():
            continue
        try:
            value = json.loads(line)
        except ValueError as error:
            raise JsonLinesError("line %d is not JSON (%s): %s" % (number, error, line))
        if not isinstance(value, dict):
            raise JsonLinesError("line %d is not a JSON object: %s" % (number, line))
        objects.append(value)
    return objects


def snake_case_keys(record):
    """The same record with Ansible's key style: oldVersion becomes old_version."""
    return dict((re.sub(r"(?<=[a-z0-9])([A-Z])", r"_\1", key).lower(), value) for key, value in record.items())
