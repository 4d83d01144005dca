"""A flood of junk datagrams on the program's four ports while a hundred real cameras answer:
every camera is listed, the junk makes no entry, and the user is told."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netlab  # noqa: E402
from test_discovery import PROG_ADDR, SIM_ADDRS  # noqa: E402

FLOODER = r"""
import os, random, socket, sys, time
target, seconds = sys.argv[1], float(sys.argv[2])
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
rng = random.Random(7)
junk = [bytes(rng.getrandbits(8) for _ in range(rng.choice((7, 90, 279, 480, 600))))
        for _ in range(64)]
ports = (3565, 8002, 8600, 10111)
end = time.monotonic() + seconds
sent = 0
while time.monotonic() < end:
    for port in ports:
        try:
            sock.sendto(junk[sent % len(junk)], (target, port))
        except OSError:
            pass
        sent += 1
print(sent)
"""


class Flood(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        self.seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        cameras = [{"family": family} for family in ("V", "R3", "V3", "R6") for _ in range(25)]
        self.sim = self.lab.start_sim(self.seg, {"cameras": cameras})

    def test_every_real_camera_is_listed_through_a_flood(self):
        flooder = subprocess.Popen(["ip", "netns", "exec", self.seg, sys.executable, "-c", FLOODER,
                                    PROG_ADDR.split("/")[0], "5"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(flooder.wait)
        time.sleep(0.5)
        start = time.monotonic()
        result = self.lab.camfinder("scan", "--json", "--passes", "3", "--interval-ms", "1000",
                                    "--wait-ms", "1000")
        elapsed = time.monotonic() - start
        sent = int(flooder.communicate(timeout=30)[0].strip() or 0)
        self.assertEqual(result.returncode, 0, result.stderr)
        import json
        entries = json.loads(result.stdout)
        self.assertEqual(len(entries), 100, "junk made entries or cameras went missing")
        self.assertGreater(sent, 20000, "the flood was too weak to test anything")
        self.assertIn("flood:", result.stderr)
        self.assertIn(SIM_ADDRS[0].split("/")[0], result.stderr, "the busiest source is named")
        self.assertLess(elapsed, 10, "the scan kept its schedule")


if __name__ == "__main__":
    netlab.main()
