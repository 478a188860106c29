"""The package reports the project's one version, the one CMakeLists.txt's project() states
and the program's --version prints."""

import os
import re
import subprocess

import rangeboot

from conftest import ROOT, program


def test_version_is_the_projects():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"^project\(rangeboot VERSION ([0-9.]+)", f.read(), re.M).group(1)
    assert rangeboot.__version__ == version
    out = subprocess.run([program(), "--version"], capture_output=True, text=True, check=True)
    assert out.stdout == "rangeboot %s\n" % version
