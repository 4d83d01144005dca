"""The window end to end: on the offscreen platform in the program's namespace, with one
simulated camera of each family in another subnet; and the real program's start: its
options beside Qt's, and the socket a second start talks to."""

import glob
import os
import signal
import socket
import subprocess
import sys
import time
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


class Start(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        self.sim = self.lab.start_sim(seg, {"cameras": [V3_CAM]})
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.lab.tmp)

    def window(self, *args):
        """The program's window on the offscreen platform, in the program's namespace."""
        log = os.path.join(self.lab.tmp, "window%d.err" % time.monotonic_ns())
        with open(log, "a") as err:
            proc = subprocess.Popen(["ip", "netns", "exec", self.lab.prog,
                                     os.environ["CAMFINDER_BIN"], "-platform", "offscreen"]
                                    + list(args), env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=err)

        def stop():
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        self.addCleanup(stop)
        return proc, log

    @staticmethod
    def said(log):
        with open(log) as f:
            return f.read()

    def wait_for(self, what, seconds=10):
        deadline = time.monotonic() + seconds
        while not what():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)
        return True

    def discovery_sent(self):
        return len(self.sim.datagrams(8600)) > 0

    def test_a_bad_language_is_refused_before_anything_is_sent(self):
        cases = [(["--language", "enu", "-style", "Fusion"], "unknown language 'enu'"),
                 (["-style", "Fusion", "--language=RUS"], "unknown language 'RUS'"),
                 # Qt's option after ours is Qt's, so the code is missing.
                 (["--language", "-platform", "offscreen"], "--language needs a code")]
        for args, said in cases:
            with self.subTest(args=args):
                proc, log = self.window(*args)
                self.assertEqual(proc.wait(timeout=30), 2)
                err = self.said(log)
                self.assertIn("camfinder: " + said, err)
                self.assertIn("ENU, CHS, CHT, KOREA, TKY, portu", err)
                self.assertIn("--language ENU|CHS|CHT|KOREA|TKY|portu", err)
        time.sleep(0.5)
        self.assertFalse(self.discovery_sent())

    def test_a_window_that_crashed_leaves_nothing_in_the_way(self):
        first, _ = self.window("-style", "Fusion", "--language", "ENU")
        self.assertTrue(self.wait_for(self.discovery_sent), "the window did not start")
        sockets = glob.glob(os.path.join(self.lab.tmp, "camfinder-*.socket"))
        self.assertEqual(len(sockets), 1)
        first.send_signal(signal.SIGKILL)
        first.wait()
        self.assertTrue(os.path.exists(sockets[0]), "a crash leaves the socket file")

        again, _ = self.window("--language=CHT")
        # The next copy takes the lock over and listens on the same name.
        def listening():
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
                try:
                    peer.connect(sockets[0])
                except OSError:
                    return False
                peer.sendall(b"show\n")
                return True
        self.assertTrue(self.wait_for(listening), "the socket was not taken over")
        self.assertIsNone(again.poll())

        # A second start is told (on standard error too; its box waits for a click here).
        second, log = self.window()
        self.assertTrue(self.wait_for(lambda: "程序已经运行或者旧版本已经运行，不能重复运行!"
                                      in self.said(log)), "the second start said nothing")
        self.assertIsNone(again.poll())


if __name__ == "__main__":
    netlab.main()
