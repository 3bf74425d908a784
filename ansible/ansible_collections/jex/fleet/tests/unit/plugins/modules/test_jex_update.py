import pytest

from ansible_collections.jex.fleet.plugins.modules.jex_update import updater_command

BASE = ["/opt/jex/jex", "-m", "2", "-o", "json", "-p", "4", "-d", "127.0.0.2,P@127.0.0.3"]


@pytest.mark.parametrize("force, grace, list_only, tail", [
    (False, None, False, ["-f", "2"]),
    (True, None, False, ["-f", "1"]),
    (False, 0, False, ["-f", "2", "-g", "0"]),
    (True, 120, True, ["-f", "1", "-g", "120", "-l", "1"]),
])
def test_the_updater_is_told_every_choice(force, grace, list_only, tail):
    params = {"updater": "/opt/jex/jex", "devices": ["127.0.0.2", "P@127.0.0.3"], "parallel": 4, "force": force,
              "grace": grace}
    assert updater_command(params, list_only) == BASE + tail
