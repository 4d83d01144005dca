"""The window end to end: on the offscreen platform in the program's namespace, with one
simulated camera of each family in another subnet."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netlab  # noqa: E402
from test_discovery import PROG_ADDR, R3_CAM, R6_CAM, SIM_ADDRS, V3_CAM, V_CAM  # noqa: E402


class Window(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        self.lab.start_sim(seg, {"cameras": [V_CAM, R3_CAM, V3_CAM, R6_CAM]})

    def test_window_lists_the_cameras_and_shows_the_selected_one(self):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=self.lab.tmp)
        result = self.lab.run_in_prog(os.environ["CAMFINDER_WINDOW_PROBE"], env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    netlab.main()
