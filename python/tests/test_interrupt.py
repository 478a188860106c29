"""Ctrl-C in a long run: a separate Python process is sent SIGINT, as a user at the console
would send it, while its bootstrap runs (one large set, or many small sets side by side); the
run ends with KeyboardInterrupt between sample sizes and the process can run again."""

import os
import signal
import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent("""
    import os, sys, threading
    sys.path[:0] = %r
    import numpy as np
    import rangeboot
    from conftest import read_locations
    L = read_locations()
    one = L[L.id == 1]
    x = np.concatenate([one["east"] + 30 * k for k in range(7)])[:500]
    y = np.concatenate([one["north"]] * 7)[:500]
    tasks = lambda: len(os.listdir("/proc/self/task"))
    before = tasks()

    # The bootstrap's threads exist only while it runs: once they do, the run is in the
    # engine, and the parent may interrupt it. (A run of this size takes far longer than the
    # parent takes to answer.)
    def announce():
        while tasks() <= before + 1:
            threading.Event().wait(0.001)
        print("running", flush=True)
    threading.Thread(target=announce, daemon=True).start()
    try:
        %s
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    r = rangeboot.hr_bootstrap(one["east"], one["north"], nboot=50, seeds=(1, 2))
    print(r.fit["status"][0], flush=True)
""")


RUNS = {
    "one set": "rangeboot.hr_bootstrap(x, y, nboot=2000, seeds=(1, 2), threads=2)",
    # 400 sets of 120 fixes, a set to a thread: seconds of work.
    "many small sets side by side": (
        "import pandas as pd; "
        "rangeboot.hr_bootstrap_sets(pd.DataFrame({'id': np.repeat(np.arange(400), 120), "
        "'x': np.tile(x[:120], 400), 'y': np.tile(y[:120], 400)}), id='id', x='x', y='y', "
        "nboot=2000, seeds=(1, 2), threads=4, draw='streams')"),
}


@pytest.mark.skipif(not os.path.isdir("/proc/self/task"), reason="needs /proc/self/task")
@pytest.mark.parametrize("run", sorted(RUNS))
def test_sigint_stops_a_long_run_between_sample_sizes_and_the_session_goes_on(run):
    here = os.path.dirname(os.path.abspath(__file__))
    child = subprocess.Popen([sys.executable, "-c", CHILD % ([here] + sys.path, RUNS[run])],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             stdin=subprocess.DEVNULL)
    try:
        assert child.stdout.readline() == "running\n"
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=300)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert (out, child.returncode) == ("interrupted\nconverged\n", 0), err
