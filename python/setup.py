# Builds the extension from the engine's own sources in ../src, as they stand in the
# checkout: pip builds in place (pip install --no-build-isolation ./python), so there is no
# copy to keep up to date. The flags are the program's: C++20, optimised, and every
# multiply and add rounded on its own (no fused multiply-add), so that the numbers are the
# program's bit for bit.
import glob
import os
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

# The engine's sources compile independently: RANGEBOOT_BUILD_JOBS at a time (default 4).
ParallelCompile("RANGEBOOT_BUILD_JOBS", default=4).install()

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", "src"))
if not os.path.isfile(os.path.join(SRC, "columns", "columns.hpp")):
    raise SystemExit("rangeboot: the engine's sources are not in %s; build the package from a "
                     "checkout of the repository (pip install --no-build-isolation ./python)"
                     % SRC)

# The engine and what it calls, below the driver, and the columns face the packages share:
# the folders src/ENGINE lists.
with open(os.path.join(SRC, "ENGINE"), encoding="utf-8") as f:
    ENGINE = [line.strip() for line in f if line.strip() and not line.startswith("#")]

# The project's one version, as CMakeLists.txt states it.
with open(os.path.join(HERE, "..", "CMakeLists.txt"), encoding="utf-8") as f:
    VERSION = re.search(r"^project\(rangeboot VERSION ([0-9.]+)", f.read(), re.M).group(1)

sources = [os.path.join(HERE, "src", "engine.cpp"), os.path.join(HERE, "src", "prepare.cpp")]
for d in ENGINE:
    sources += sorted(glob.glob(os.path.join(SRC, d, "*.cpp")))
# rangeprep's conversion for hr_prepare, without its command and file writing; longitude and
# latitude are projected with PROJ where its headers are (Debian: libproj-dev), as rangeprep
# is built.
sources += [f for f in sorted(glob.glob(os.path.join(SRC, "prep", "*.cpp")))
            if os.path.basename(f) not in ("main.cpp", "command.cpp")]
HAVE_PROJ = os.path.isfile("/usr/include/proj.h")

engine = Pybind11Extension(
    "rangeboot._engine",
    sources,
    include_dirs=[SRC],
    cxx_std=20,
    extra_compile_args=["-O2", "-ffp-contract=off", "-Wall", "-Wextra", "-Wpedantic"],
    extra_link_args=["-pthread"],
    # The version for rangeprep's conversion, which hr_prepare compiles, as CMake gives it.
    define_macros=[("RB_VERSION", '"%s"' % VERSION)]
    + ([("RB_HAVE_PROJ", "1")] if HAVE_PROJ else []),
    libraries=["proj"] if HAVE_PROJ else [],
)

setup(
    name="rangeboot",
    version=VERSION,
    description="Home range areas by bootstrapped convex polygons, on the rangeboot engine",
    packages=["rangeboot"],
    ext_modules=[engine],
    python_requires=">=3.9",
    install_requires=["numpy", "pandas"],
    zip_safe=False,
)
