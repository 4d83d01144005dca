"""The PC's adapters and cameras out of reach, end to end: a program namespace with two
interfaces, cameras on a foreign subnet behind the first."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netlab  # noqa: E402
from test_discovery import R6_CAM, SIM_ADDRS, V3_CAM, V_CAM  # noqa: E402

V3_SIM = dict(V3_CAM, user="admin", password="")


class Adapters(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        self.seg = self.lab.add_segment("10.213.0.1/24", SIM_ADDRS)
        self.lab.add_segment("10.214.0.1/24", ["172.16.5.2/24"])
        prog = self.lab.prog
        here = ["cfa%s0" % self.lab.tag, "cfa%s1" % self.lab.tag]
        self.lab.ns(prog, "ip", "route", "add", "default", "via", "10.213.0.254", "dev", here[0])
        self.lab.ns(prog, "ip", "route", "add", "default", "via", "10.214.0.254", "dev", here[1],
                    "metric", "200")
        self.sim = self.lab.start_sim(self.seg, {"cameras": [V_CAM, V3_SIM, R6_CAM]})

    def test_adapters_and_cameras_out_of_reach(self):
        result = self.lab.camfinder("adapters", "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        adapters = {a["ip"]: a for a in json.loads(result.stdout)["adapters"]}
        self.assertEqual(sorted(adapters), ["10.213.0.1", "10.214.0.1"])
        self.assertEqual(adapters["10.213.0.1"]["gateway"], "10.213.0.254")
        self.assertEqual(adapters["10.214.0.1"]["gateway"], "10.214.0.254")
        self.assertEqual(adapters["10.213.0.1"]["mask"], "255.255.255.0")
        text = self.lab.camfinder("adapters")
        self.assertIn("10.214.0.254", text.stdout)

        result = self.lab.camfinder("scan", "--json", "--passes", "1", "--wait-ms", "700")
        self.assertEqual(result.returncode, 0, result.stderr)
        entries = {e["mac"]: e for e in json.loads(result.stdout)["cameras"]}
        self.assertEqual(len(entries), 3)
        for entry in entries.values():
            self.assertFalse(entry["reachable"])
            self.assertEqual(entry["reach"], "otherSubnet")
        # Heard on the first adapter: free addresses of its subnet from the top down (the gateway
        # holds .254), one per camera, with that adapter's mask and gateway.
        self.assertEqual(sorted(e["suggestedIp"] for e in entries.values()),
                         ["10.213.0.251", "10.213.0.252", "10.213.0.253"])
        for entry in entries.values():
            self.assertEqual((entry["suggestedMask"], entry["suggestedGateway"], entry["interface"]),
                             ("255.255.255.0", "10.213.0.254", adapters["10.213.0.1"]["name"]))
        suggested = entries[V3_CAM["mac"]]["suggestedIp"]
        text = self.lab.camfinder("scan", "--passes", "1", "--wait-ms", "700")
        self.assertIn("other subnet, try " + suggested, text.stdout)

        # Moving the camera there makes its web page reachable.
        result = self.lab.camfinder("set", "--family", "V3", "--mac", V3_CAM["mac"], "--ip",
                                    suggested, "--mask", "255.255.255.0", "--gateway",
                                    "10.213.0.254", "--wait-ms", "2000")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.lab.ns(self.seg, "ip", "addr", "add", suggested + "/24", "dev", "cfb%s0" % self.lab.tag)
        fetch = self.lab.run_in_prog(
            sys.executable, "-c",
            "import urllib.request;print(urllib.request.urlopen("
            "'http://%s:%d/get_status.cgi', timeout=5).status)" % (suggested, V3_CAM["port"]))
        self.assertEqual(fetch.stdout.strip(), "200", fetch.stderr)
        result = self.lab.camfinder("scan", "--json", "--passes", "1", "--wait-ms", "700")
        moved = [e for e in json.loads(result.stdout)["cameras"] if e["mac"] == V3_CAM["mac"]][0]
        self.assertTrue(moved["reachable"])
        self.assertIsNone(moved["suggestedIp"])

    def test_duplicate_addresses_are_conflicts(self):
        self.sim.stop()
        self.lab.start_sim(self.seg, {"cameras": [
            V3_SIM, dict(V3_SIM, mac="aa:bb:cc:00:11:99", name="Twin"),
            dict(V_CAM, ip="10.213.0.1")]})
        result = self.lab.camfinder("scan", "--json", "--passes", "1", "--wait-ms", "700")
        self.assertEqual(result.returncode, 0, result.stderr)
        conflicts = {e["mac"]: e["reach"] for e in json.loads(result.stdout)["cameras"]}
        self.assertEqual(conflicts, {V3_CAM["mac"]: "duplicateAddress",
                                     "aa:bb:cc:00:11:99": "duplicateAddress",
                                     "00:a1:b2:c3:d4:e5": "pcAddress"})


if __name__ == "__main__":
    netlab.main()
