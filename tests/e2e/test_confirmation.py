"""Settings confirmed by rediscovery: `camfinder set` watches the camera's discovery answers
after a setting goes out and says whether the camera took it, for every family and for the
ways a setting goes wrong in the field."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netlab  # noqa: E402

PROG_ADDR = "10.213.0.1/24"
# The namespace's own address, then one per V3 camera (their web pages answer there).
SIM_ADDRS = ["192.168.77.2/24"] + ["192.168.77.%d/24" % n for n in range(30, 36)]


def v(n, **extra):
    return dict({"family": "V", "mac": "00A1B2C3D4%02X" % n, "ip": "192.168.77.%d" % (10 + n),
                 "mask": "255.255.255.0", "gateway": "192.168.77.1", "dns1": "192.168.77.1",
                 "port": 80, "payload": 195, "dhcp": 0, "user": "admin", "password": "admin"}, **extra)


def r3(n, **extra):
    return dict({"family": "R3", "device_id": "R3DEV%03d" % n, "mac": "00:11:22:33:44:%02x" % n,
                 "ip": "192.168.77.%d" % (20 + n), "mask": "255.255.255.0",
                 "gateway": "192.168.77.1", "port": 81, "dhcp": 0, "user": "admin",
                 "password": "korvo"}, **extra)


def r6(n, **extra):
    return dict({"family": "R6", "mac": "02:00:00:00:06:%02x" % n, "serial": "0102030405060%x" % n,
                 "ip": "192.168.77.%d" % (40 + n), "mask": "255.255.255.0",
                 "gateway": "192.168.77.1", "dns1": "9.9.9.9", "dns2": "1.1.1.1", "port": 80,
                 "dhcp": 0}, **extra)


def v3(n, **extra):
    return dict({"family": "V3", "mac": "aa:bb:cc:00:09:%02x" % n, "uid": "V3UID-%06d-ABCDE" % n,
                 "ip": "192.168.77.%d" % (30 + n), "mask": "255.255.255.0",
                 "gateway": "192.168.77.1", "dns1": "1.1.1.1", "dns2": "1.0.0.1", "port": 80,
                 "user": "admin", "password": ""}, **extra)


# name, camera, the options after --family and --mac, the password, how long to watch, and what
# the user is told: the exit status and a piece of the last line.
CASES = [
    ("V takes it", v(1), ["--port", "8090"], "admin", 6000, 0, "confirmed"),
    ("V, wrong password", v(2), ["--port", "8090"], "wrong", 2500, 1, "not applied"),
    ("V ignores it", v(3, ignore_settings=True), ["--port", "8090"], "admin", 2500, 1, "not applied"),
    ("V moves to another subnet", v(4), ["--ip", "10.50.0.14", "--mask", "255.255.255.0",
                                         "--gateway", "10.50.0.1"], "admin", 6000, 0, "confirmed"),
    ("V restarts slowly", v(5, reboot_s=3), ["--port", "8090"], "admin", 8000, 0, "confirmed"),
    ("R3 takes it", r3(1), ["--port", "82"], "korvo", 6000, 0, "confirmed"),
    ("R3, wrong password", r3(2), ["--port", "82"], "wrong", 2500, 1, "not applied"),
    ("R3 ignores it", r3(3, ignore_settings=True), ["--port", "82"], "korvo", 2500, 1, "not applied"),
    ("R3 moves to another subnet", r3(4), ["--ip", "10.50.0.24", "--gateway", "10.50.0.1"], "korvo",
     6000, 0, "confirmed"),
    ("R3 restarts too slowly", r3(5, reboot_s=30), ["--ip", "10.50.0.25", "--gateway", "10.50.0.1"],
     "korvo", 2500, 1, "not seen: the camera did not answer within 3 s; it should now be at "
                       "10.50.0.25, outside this PC's subnets"),
    ("R6 takes it", r6(1), ["--port", "8081"], None, 6000, 0, "confirmed"),
    ("R6 ignores it", r6(2, ignore_settings=True), ["--port", "8081"], None, 2500, 1, "not applied"),
    ("R6 moves to another subnet", r6(3), ["--ip", "10.50.0.43", "--gateway", "10.50.0.1"], None,
     6000, 0, "confirmed"),
    ("R6 restarts slowly", r6(4, reboot_s=3), ["--port", "8081"], None, 8000, 0, "confirmed"),
    ("V3 restarts and takes it", v3(1, reboot_s=3), ["--port", "8082"], "", 15000, 0, "confirmed"),
    ("V3, wrong password", v3(2), ["--port", "8082"], "wrong", 2500, 1, "did not accept the settings"),
    ("V3 ignores it", v3(3, ignore_settings=True), ["--port", "8082"], "", 2500, 1, "not applied"),
    ("V3 restarts too slowly", v3(4, reboot_s=30), ["--port", "8082"], "", 2500, 1,
     "not seen: the camera did not answer within 3 s; it should now be at 192.168.77.34, outside "
     "this PC's subnets"),
]


class Confirmation(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        self.sim = self.lab.start_sim(seg, {"cameras": [c[1] for c in CASES]})

    def test_each_family_says_whether_the_camera_took_the_setting(self):
        for name, cam, options, password, confirm_ms, status, said in CASES:
            with self.subTest(name):
                args = ["set", "--family", cam["family"], "--mac", cam["mac"], *options,
                        "--confirm-ms", str(confirm_ms), "--wait-ms", "2000"]
                if password is not None:
                    args.append("--password-stdin")
                started = time.monotonic()
                result = self.lab.camfinder(*args, stdin=None if password is None else password + "\n",
                                            timeout=120)
                took = time.monotonic() - started
                # The table of outcomes, for whoever reads the log.
                print("%-28s exit %d after %4.1f s: %s" % (name, result.returncode, took,
                      (result.stdout + result.stderr).strip().splitlines()[-1]), file=sys.stderr)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                last = (result.stdout if status == 0 else result.stderr).strip().splitlines()[-1]
                self.assertIn(said, last)
                # A confirmation ends as soon as the camera shows the new values.
                if said == "confirmed":
                    self.assertLess(took, 2 + confirm_ms / 1000)

    def v_searches(self):
        return len([e for e in self.sim.entries() if e.get("proto") == "udp" and e.get("port") == 10000
                    and e.get("src", "").startswith("10.213.0.1:") and len(e["hex"]) == 2 * 27])

    def test_confirmation_passes_go_out_at_most_once_a_second(self):
        cam = CASES[1][1]  # a V camera that refuses the password: watched for the whole time
        before = self.v_searches()
        result = self.lab.camfinder("set", "--family", "V", "--mac", cam["mac"], "--port", "8090",
                                    "--password-stdin", "--confirm-ms", "4000", "--wait-ms", "2000",
                                    stdin="wrong\n", timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        searches = self.v_searches() - before
        # The passes that found it (at most three in 2 s), then one a second for 4 s.
        self.assertLessEqual(searches, 3 + 5)
        self.assertGreaterEqual(searches, 4)

    def test_no_confirm_is_done_once_sent(self):
        cam = CASES[2][1]  # one that ignores settings: only --no-confirm calls that done
        result = self.lab.camfinder("set", "--family", "V", "--mac", cam["mac"], "--port", "8091",
                                    "--password-stdin", "--no-confirm", "--wait-ms", "2000",
                                    stdin="admin\n", timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("the setting command was sent", result.stdout)
        self.assertNotIn("confirmed", result.stdout)


if __name__ == "__main__":
    netlab.main()
