"""Camera web interface end to end: V3 settings and reboot, and "Get Information" of V3, R3
and V cameras, against simulated cameras that log every request line and header."""

import base64
import json
import os
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netlab  # noqa: E402
from test_discovery import PROG_ADDR, R3_CAM, SIM_ADDRS, V3_CAM, V_CAM  # noqa: E402

PASSWORD = "p&s #+é"
V3_SIM = dict(V3_CAM, user="admin", password=PASSWORD, version="48.1.2.3",
              wifi_mac="aa:bb:cc:00:11:33", uid="V3UID-000123-ABCDE")
R3_SIM = dict(R3_CAM, user="admin", password="korvo", uid="R3P2P-000001-XYZWV")
V_SIM = dict(V_CAM, uid="VSIM-000042-ABCDEFGH")


class Http(unittest.TestCase):
    cameras = [V3_SIM, R3_SIM, V_SIM]

    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        self.seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        self.sim = self.lab.start_sim(self.seg, {"cameras": self.cameras})

    def run_cmd(self, *args, password=None):
        extra = ["--password-stdin"] if password is not None else []
        return self.lab.camfinder(*args, *extra, "--wait-ms", "2000",
                                  stdin=(password + "\n") if password is not None else None)

    def requests(self):
        return [e for e in self.sim.entries() if e.get("proto") == "http"]

    def events(self, name):
        return [e for e in self.sim.entries() if e.get("event") == name]


class V3Settings(Http):
    def test_settings_then_reboot_with_every_value_intact(self):
        result = self.run_cmd("set", "--family", "V3", "--mac", V3_CAM["mac"], "--ip",
                              "192.168.77.70", "--dns2", "", "--port", "8082", password=PASSWORD)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("accepted", result.stdout)
        lines = [r["request_line"] for r in self.requests()]
        self.assertEqual(len(lines), 2, lines)
        method, target, version = lines[0].split(" ")
        self.assertEqual((method, version), ("GET", "HTTP/1.1"))
        path, query = target.split("?", 1)
        self.assertEqual(path, "/set_network.cgi")
        pairs = urllib.parse.parse_qsl(query, keep_blank_values=True)
        self.assertEqual(pairs, [("ipaddr", "192.168.77.70"), ("mask", "255.255.255.0"),
                                 ("gateway", "192.168.77.1"), ("dns1", "1.1.1.1"),
                                 ("dns2", ""), ("dhcp", "0"), ("port", "8082"),
                                 ("loginuse", "admin"), ("loginpas", PASSWORD)])
        self.assertTrue(lines[1].startswith("GET /reboot.cgi?user=admin&pwd="), lines[1])
        self.assertEqual(self.events("reboot")[0]["password"], PASSWORD)
        applied = self.events("applied")[0]
        self.assertEqual(applied["fields"]["ip"], "192.168.77.70")
        # Both requests went to the address the camera had before the change.
        self.assertTrue(all(r["local"].startswith("192.168.77.12:8081") for r in self.requests()))

    def test_no_ok_means_no_reboot_and_exit_1(self):
        result = self.run_cmd("set", "--family", "V3", "--mac", V3_CAM["mac"], "--ip",
                              "192.168.77.71", password="wrong")
        self.assertEqual(result.returncode, 1)
        self.assertIn("did not accept", result.stderr)
        self.assertEqual(len(self.requests()), 1)
        self.assertEqual(self.events("reboot"), [])

    def test_bad_address_and_unchanged_record_send_nothing(self):
        result = self.run_cmd("set", "--family", "V3", "--mac", V3_CAM["mac"], "--mask",
                              "255.255.255.256", password=PASSWORD)
        self.assertEqual(result.returncode, 2)
        self.assertIn("Sub Mask", result.stderr)
        result = self.run_cmd("set", "--family", "V3", "--mac", V3_CAM["mac"], password=PASSWORD)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("nothing changed", result.stdout)
        self.assertEqual(self.requests(), [])


class Information(Http):
    cameras = [V3_SIM, R3_SIM, V_SIM,
               dict(R3_SIM, mac="00:11:22:33:44:66", device_id="R3DEV002", ip="192.168.77.14",
                    uid="R3P2P-000002-OTHER", p2p_spelling="gettp2pattr")]

    def info(self, family, mac, password=None):
        result = self.run_cmd("info", "--family", family, "--mac", mac, "--json", "--raw",
                              password=password)
        return result, (json.loads(result.stdout) if result.returncode == 0 else None)

    def test_v3_reads_uid_version_device_id_and_wifi_mac(self):
        result, record = self.info("V3", V3_CAM["mac"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual((record["Uid"], record["szVersion"], record["DeviceID"],
                          record["szWifiMac"]),
                         ("V3UID-000123-ABCDE", "48.1.2.3", "V3UID-000123-ABCDE",
                          "aa:bb:cc:00:11:33"))
        self.assertEqual([r["request_line"] for r in self.requests()],
                         ["GET /gettutkinfo.cgi?user=admin&pwd=korvo HTTP/1.1",
                          "GET /get_status.cgi?user=admin&pwd=korvo HTTP/1.1"])
        headers = dict(self.requests()[0]["headers"])
        self.assertEqual(headers["Accept"], "text/html, */*")
        self.assertEqual(headers["User-Agent"], "Mozilla/3.0 (compatible; Indy Library)")
        self.assertNotIn("Authorization", headers)

    def test_r3_raw_request_is_exact_and_the_second_spelling_is_tried(self):
        result, record = self.info("R3", R3_CAM["mac"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["Uid"], "R3P2P-000001-XYZWV")
        first = self.requests()[0]
        self.assertEqual(first["request_line"],
                         "GET /cgi-bin/hi3510/param.cgi?cmd=getp2pattr HTTP/1.1")
        self.assertEqual(first["headers"], [
            ["Accept", "*/*"], ["Accept-Language", "zh-cn"],
            ["Accept-Encoding", "gzip, deflate"],
            ["User-Agent",
             "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727)"],
            ["Host", "192.168.77.11"], ["Connection", "Keep-Alive"],
            ["Authorization", "Basic " + base64.b64encode(b"admin:korvo").decode()]])

        result, record = self.info("R3", "00:11:22:33:44:66")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["Uid"], "R3P2P-000002-OTHER")
        lines = [r["request_line"] for r in self.requests()[1:]]
        self.assertEqual(lines, ["GET /cgi-bin/hi3510/param.cgi?cmd=getp2pattr HTTP/1.1",
                                 "GET /cgi-bin/hi3510/param.cgi?cmd=gettp2pattr HTTP/1.1"])
        # Both on one connection.
        self.assertEqual(self.requests()[1]["src"], self.requests()[2]["src"])

    def test_r3_wrong_password_is_reported(self):
        result, _ = self.info("R3", R3_CAM["mac"], password="nope")
        self.assertEqual(result.returncode, 1)
        self.assertIn("refused the user name or password", result.stderr)

    def test_v_reads_twenty_characters_after_p2puid(self):
        result, record = self.info("V", V_CAM["mac"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["Uid"], "VSIM-000042-ABCDEFGH")
        self.assertEqual(self.requests()[0]["request_line"],
                         "GET /get_p2p.cgi?user=admin&pwd=korvo HTTP/1.1")


class Failures(Http):
    cameras = [dict(V3_SIM, status_fails=True),
               dict(V3_SIM, mac="aa:bb:cc:00:11:23", ip="192.168.77.13", http_hang=True),
               dict(R3_SIM, ip="10.213.0.1", port=9)]

    def test_failed_status_is_a_refusal(self):
        result = self.run_cmd("info", "--family", "V3", "--mac", V3_CAM["mac"], "--json", "--raw")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("refused the user name or password", result.stderr)
        self.assertEqual(result.stdout, "")

    def test_a_camera_that_never_answers_times_out(self):
        start = time.monotonic()
        result = self.run_cmd("info", "--family", "V3", "--mac", "aa:bb:cc:00:11:23")
        elapsed = time.monotonic() - start
        self.assertEqual(result.returncode, 1)
        self.assertIn("did not answer within 8 s", result.stderr)
        self.assertLess(elapsed, 20)

    def test_a_closed_port_gives_a_clear_reason(self):
        result = self.run_cmd("info", "--family", "R3", "--mac", R3_CAM["mac"])
        self.assertEqual(result.returncode, 1)
        self.assertIn("no connection to 10.213.0.1:9", result.stderr)


if __name__ == "__main__":
    netlab.main()
