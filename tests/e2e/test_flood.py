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


# Forged V3 answers, each naming a different camera, sent at RATE per second for SECONDS from
# random spoofed sources (a raw socket writes the IP header) to the program's V3 port. Prints
# the count sent once done; prints "ready" when the answers are built and sending starts.
FORGER = r"""
import random, socket, struct, sys, time
target, rate, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
rng = random.Random(11)
count = int(rate * seconds)
dst = socket.inet_aton(target)
sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
def text(s, n):
    b = s.encode()[:n]
    return b + bytes(n - len(b))
packets = []
for i in range(count):
    body = bytearray(279)
    body[0:4] = b"\x44\x48\x02\x01"
    body[4:20] = text("10.%d.%d.%d" % (i >> 16 & 255, i >> 8 & 255, (i & 255) or 1), 16)
    body[20:36] = text("255.0.0.0", 16)
    body[84:90] = bytes((0x0A, 0xFF, i >> 24 & 255, i >> 16 & 255, i >> 8 & 255, i & 255))
    struct.pack_into("<H", body, 90, 80)
    body[124:156] = text("fake%d" % i, 32)
    src = bytes((172, rng.randrange(16, 32), rng.randrange(256), rng.randrange(1, 255)))
    udp = struct.pack("!HHHH", 8600, 8600, 8 + len(body), 0)
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + 8 + len(body), 0, 0, 64, 17, 0, src, dst)
    packets.append(ip + udp + bytes(body))
print("ready", flush=True)
sent = 0
start = time.monotonic()
while sent < count:
    due = min(count, int((time.monotonic() - start) * rate) + 1)
    while sent < due:
        try:
            sock.sendto(packets[sent], (target, 0))
        except OSError:
            pass
        sent += 1
    time.sleep(0.001)
print(sent, flush=True)
"""

# What identifies a camera and its settings in scan --json; counters and arrival may differ.
FIELDS = ("type", "family", "szMac", "szIP", "szName", "Port", "szSubMask", "szGateway",
          "szDnsServer", "szDnsServer2")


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
        result = self.lab.camfinder("scan", "--json", "--raw", "--passes", "3", "--interval-ms", "1000",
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

    def start_forger(self, rate, seconds):
        # Forged sources reach the program only where reverse-path filtering is off (its
        # namespace is the lab's own).
        for conf in ("all", "default"):
            self.lab.ns(self.lab.prog, "sh", "-c", "echo 0 > /proc/sys/net/ipv4/conf/%s/rp_filter" % conf)
        self.lab.ns(self.lab.prog, "sh", "-c",
                    "for f in /proc/sys/net/ipv4/conf/*/rp_filter; do echo 0 > $f; done")
        forger = subprocess.Popen(["ip", "netns", "exec", self.seg, sys.executable, "-c", FORGER,
                                   PROG_ADDR.split("/")[0], str(rate), str(seconds)],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(forger.kill)
        self.assertEqual(forger.stdout.readline().strip(), "ready", forger.stderr.read() if forger.poll() else "")
        return forger

    def scan_json(self, *extra):
        result = self.lab.camfinder("scan", "--json", "--raw", *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        import json
        return json.loads(result.stdout), result.stderr

    def test_forged_cameras_from_spoofed_sources_do_not_hide_real_ones(self):
        baseline, _ = self.scan_json("--passes", "1", "--wait-ms", "1500")
        self.assertEqual(len(baseline), 100)
        real = {e["szMac"]: tuple(e[k] for k in FIELDS) for e in baseline}

        # 20,000 distinct forged cameras a second, for longer than the two-pass scan lasts.
        forger = self.start_forger(20000, 6)
        time.sleep(0.3)
        start = time.monotonic()
        listed, stderr = self.scan_json("--passes", "2", "--wait-ms", "1000")
        elapsed = time.monotonic() - start
        sent = int(forger.communicate(timeout=30)[0].strip() or 0)
        self.assertGreater(sent, 60000, "the forger was too slow to test anything")
        by_mac = {e["szMac"]: tuple(e[k] for k in FIELDS) for e in listed}
        missing = [mac for mac in real if mac not in by_mac]
        self.assertEqual(missing, [], "real cameras pushed out by forged ones")
        for mac, fields in real.items():
            self.assertEqual(by_mac[mac], fields, mac)
        self.assertLessEqual(len(listed), 20000)
        self.assertLess(elapsed, 8, "the scan kept its schedule")
        self.assertIn("flood:", stderr)
        # Spoofed senders each sent a handful: no innocent host is named as the source.
        self.assertNotIn("192.168.77.", stderr.split("flood:")[1].splitlines()[0])

    def test_waiting_for_a_camera_keeps_its_deadline_through_a_flood(self):
        baseline, _ = self.scan_json("--passes", "1", "--wait-ms", "1500")
        r3 = next(e["szMac"] for e in baseline if e["family"] == "R3")
        forger = self.start_forger(20000, 8)
        time.sleep(0.3)
        # A camera that is not there: the wait ends on the clock.
        start = time.monotonic()
        result = self.lab.camfinder("set", "--family", "R3", "--mac", "02:00:00:00:99:99",
                                    "--port", "82", "--wait-ms", "2000")
        elapsed = time.monotonic() - start
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("no R3 camera", result.stderr)
        self.assertLess(elapsed, 3.5, "the flood stretched the wait")
        # A camera that is there is found through it.
        result = self.lab.camfinder("set", "--family", "R3", "--mac", r3, "--wait-ms", "3000")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("nothing changed", result.stdout)
        forger.kill()


if __name__ == "__main__":
    netlab.main()
