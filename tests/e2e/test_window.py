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
        self.sim = self.lab.start_sim(seg, {"cameras": [
            dict(V_CAM, user="admin", password="admin"), dict(R3_CAM, user="admin", password="korvo"),
            dict(V3_CAM, user="admin", password=""), R6_CAM]})

    def probe(self, name):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=self.lab.tmp)
        result = self.lab.run_in_prog(os.environ["CAMFINDER_WINDOW_PROBE"],
                                      "--gtest_filter=WindowProbe." + name, env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_window_lists_the_cameras_and_shows_the_selected_one(self):
        self.probe("ListsEveryCameraAndShowsTheSelectedOne")

    def test_apply_and_get_information_from_the_window(self):
        self.probe("ApplyReachesEachFamilyAndGetInformationShowsTheUid")
        v = [d for d in self.sim.datagrams(10000) if len(d) == 84]
        self.assertEqual(len(v), 1)
        self.assertEqual(v[0][27:39], V_CAM["mac"].encode())
        self.assertEqual(v[0][40:45] + v[0][53:58], b"adminadmin")
        self.assertEqual(list(v[0][66:70]), [192, 168, 77, 61])
        r3 = [d.decode() for d in self.sim.datagrams(8002) if d.startswith(b"CMD ")]
        self.assertEqual(len(r3), 1)
        self.assertIn("Authorization:Basic admin:korvo\r\n", r3[0])
        self.assertIn("netconf set -ipaddr 192.168.77.62 -netmask 255.255.255.0 ", r3[0])
        r6 = [d for d in self.sim.datagrams(6801) if len(d) == 264]
        self.assertEqual(len(r6), 1)
        self.assertEqual(r6[0][136:136 + 13], b"192.168.77.63")
        requests = [e["request_line"] for e in self.sim.entries() if e.get("proto") == "http"]
        self.assertIn("GET /gettutkinfo.cgi?user=admin&pwd=korvo HTTP/1.1", requests)
        settings = [r for r in requests if r.startswith("GET /set_network.cgi")]
        self.assertEqual(len(settings), 1)
        self.assertIn("ipaddr=192.168.77.64&mask=255.255.255.0&gateway=192.168.77.1", settings[0])
        self.assertIn("&loginuse=admin&loginpas= HTTP/1.1", settings[0])
        self.assertTrue(any(r.startswith("GET /reboot.cgi?user=admin&pwd=") for r in requests))


if __name__ == "__main__":
    netlab.main()
