"""Discovery end to end: `camfinder scan` and `info` against simulated cameras in another
subnet, behind a veth pair, in namespaces of their own."""

import json
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netlab  # noqa: E402

V_CAM = {"family": "V", "mac": "00A1B2C3D4E5", "name": "Câmera 1", "ip": "192.168.77.10",
         "mask": "255.255.255.0", "gateway": "192.168.77.1", "dns1": "192.168.77.53",
         "version": [1, 2, 3, 4, 5, 6, 7, 8], "port": 8080, "payload": 195, "dhcp": 1,
         "ddns_server": "ddns.example.net", "ddns_user": "vuser"}
R3_CAM = {"family": "R3", "device_id": "R3DEV001", "name": "Garagem", "model": "IPC-R3",
          "mac": "00:11:22:33:44:55", "ip": "192.168.77.11", "mask": "255.255.255.0",
          "gateway": "192.168.77.1", "port": 81, "version": "V5.1.2", "dhcp": 0, "ddns": 1,
          "fdns": "8.8.8.8", "sdns": "8.8.4.4", "ddns_enable": "1", "ddns_user": "r3user",
          "ddns_passwd": "r3pass", "ddns_host": "r3.example.net", "ddns_port": 8888}
V3_CAM = {"family": "V3", "mac": "aa:bb:cc:00:11:22", "uid": "V3UID-000123-ABCDE",
          "name": "Quintal", "ip": "192.168.77.12", "mask": "255.255.255.0",
          "gateway": "192.168.77.1", "dns1": "1.1.1.1", "dns2": "1.0.0.1", "port": 8081}
R6_CAM = {"family": "R6", "mac": "02:00:00:00:00:07", "serial": "0102030405060a",
          "ip": "192.168.77.13", "mask": "255.255.255.0", "gateway": "192.168.77.1",
          "dns1": "9.9.9.9", "dns2": "149.112.112.112", "port": 80, "ddns_port": 5000,
          "data_port": 554, "multi_port": 9000, "dhcp": 1, "name": "Sala",
          "acc": "ACC01", "ddns_server": "r6.ddns.net", "multi_ip": "224.1.1.1",
          "resolution": 3, "ddns_interval": 60, "ddns_host": "myr6", "ddns_user": "r6u",
          "ddns_pwd": "r6p", "pppoe_pwd": "ppp", "fmt_mac": "FMT", "soft_version": "SW-1.2.3",
          "web_version": "WEB-4.5"}

# Record fields that hold passwords.
SECRETS = {"szDDnsPwd", "szPPPoePwd"}

EXPECTED = {
    "V": {"type": "V", "nDevType": 2, "szMac": "00A1B2C3D4E5", "szFmtMac": "00A1B2C3D4E5",
          "szName": "Câmera 1", "szIP": "192.168.77.10", "szSubMask": "255.255.255.0",
          "szGateway": "192.168.77.1", "szDnsServer": "192.168.77.53",
          "szVersion": "1.2.3.4:5.6.7.8", "Port": 8080, "IpAss": 1,
          "szDDnsServer": "ddns.example.net", "szDDnsUser": "vuser", "nCnt": 5},
    "R3": {"type": "R3", "nDevType": 6, "szMultiIP": "R3DEV001", "szName": "Garagem",
           "szAcc": "IPC-R3", "szIP": "192.168.77.11", "szSubMask": "255.255.255.0",
           "szMac": "00:11:22:33:44:55", "szGateway": "192.168.77.1", "Port": 81,
           "szVersion": "V5.1.2", "nCHCount": 0, "IpAss": 0, "nLoginDDNSInterval": 1,
           "bDnsServerAuto": True, "szDnsServer": "8.8.8.8", "szDnsServer2": "8.8.4.4",
           "szPPPoeUser": "1", "szDDnsUser": "r3user", "szDDnsPwd": "r3pass",
           "szDDnsServer": "r3.example.net", "nDDNSPort": 8888, "nDnsType": 1, "nCnt": 8},
    "V3": {"type": " V3", "nDevType": 9, "szMac": "aa:bb:cc:00:11:22",
           "DeviceID": "V3UID-000123-ABCDE", "szSN": "V3UID-000123-ABCDE", "szName": "Quintal",
           "szIP": "192.168.77.12", "szSubMask": "255.255.255.0", "szGateway": "192.168.77.1",
           "szDnsServer": "1.1.1.1", "szDnsServer2": "1.0.0.1", "Port": 8081, "IpAss": 0,
           "nCnt": 8},
    "R6": {"type": "Q6", "nDevType": 7, "szMac": "02:00:00:00:00:07", "szSN": "0102030405060a",
           "szIP": "192.168.77.13", "szSubMask": "255.255.255.0", "szGateway": "192.168.77.1",
           "szDnsServer": "9.9.9.9", "szDnsServer2": "149.112.112.112", "Port": 80,
           "nDDNSPort": 5000, "DataPort": 554, "MultiPort": 9000, "IpAss": 1,
           "szPPPoeUser": "\u0001", "szName": "Sala"},
}

PROG_ADDR = "10.213.0.1/24"
SIM_ADDRS = ["192.168.77.2/24", "192.168.77.10/24", "192.168.77.11/24", "192.168.77.12/24",
             "192.168.77.13/24", "192.168.77.14/24"]
FAST = ["--interval-ms", "300"]


def by_type(entries):
    return {e["type"]: e for e in entries}


class Discovery(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        self.seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)

    def scan(self, *args):
        result = self.lab.camfinder("scan", "--json", "--raw", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_every_family_is_listed_with_its_fields_and_requests_are_exact(self):
        sim = self.lab.start_sim(self.seg, {"cameras": [V_CAM, R3_CAM, V3_CAM, R6_CAM]})
        entries = self.scan("--passes", "2", *FAST, "--wait-ms", "700")
        self.assertEqual([e["type"] for e in entries], ["V", "R3", "Q6", " V3"])
        listed = by_type(entries)
        for family, fields in EXPECTED.items():
            entry = listed[fields["type"]]
            for name, value in fields.items():
                if name in SECRETS:
                    # Decoded (the list rules compare it), but never printed, not even raw.
                    self.assertNotIn(name, entry)
                    self.assertNotIn(value, json.dumps(entries))
                else:
                    self.assertEqual(entry[name], value, "%s %s" % (family, name))
        self.assertNotIn("pData", entries[0])

        # The requests exactly as the cameras received them.
        v = sim.datagrams(10000)
        self.assertEqual(len(v), 2)
        self.assertEqual(v[0], b"MO_I" + bytes(11) + b"\x04\x00\x00\x00" + bytes(4)
                         + b"\x00\x00\x00\x01")
        self.assertEqual(sim.datagrams(8600), [b"DH\x01\x01"] * 2)
        self.assertEqual(sim.datagrams(6801), [b"\x10\x10\x01\x0f\x00\x00\x00\x00"] * 2)
        r3 = sim.datagrams(8002)
        self.assertEqual(len(r3), 2)
        text = r3[0].decode("ascii")
        self.assertRegex(text, r"^SEARCH \* HDS/1\.0\r\nCSeq:1\r\nClient-ID:"
                               r"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
                               r"\r\nAccept-Type:text/HDP\r\nContent-Length:0\r\n\r\n$")
        self.assertEqual(r3[0], r3[1], "one client identifier per session")

    def test_ageing_removes_silent_cameras_after_their_count(self):
        silent_v = dict(V_CAM, mac="00A1B2C3D4E6", answer_limit=1)
        silent_r6 = dict(R6_CAM, mac="02:00:00:00:00:08", answer_limit=1)
        self.lab.start_sim(self.seg, {"cameras": [V_CAM, silent_v, R6_CAM, silent_r6]})
        # Seven passes are six ticks: a V camera silent after the first pass is gone at the
        # fifth; an R6 camera seen once (count 10) is still there.
        entries = self.scan("--passes", "7", *FAST, "--wait-ms", "700")
        macs = sorted(e["szMac"] for e in entries)
        self.assertEqual(macs, ["00A1B2C3D4E5", "02:00:00:00:00:07", "02:00:00:00:00:08"])
        silent = [e for e in entries if e["szMac"] == "02:00:00:00:00:08"][0]
        self.assertEqual(silent["nCnt"], 4)

    def test_malformed_and_foreign_datagrams_are_dropped(self):
        self.lab.start_sim(self.seg, {"cameras": [V_CAM, R3_CAM, V3_CAM, R6_CAM],
                                      "malformed": True})
        entries = self.scan("--passes", "3", *FAST, "--wait-ms", "700")
        self.assertEqual(sorted(e["type"] for e in entries), [" V3", "Q6", "R3", "V"])
        for entry in entries:
            fields = EXPECTED[{"V": "V", "R3": "R3", " V3": "V3", "Q6": "R6"}[entry["type"]]]
            self.assertEqual(entry["szIP"], fields["szIP"])
            self.assertEqual(entry["szMac"], fields["szMac"])

    def test_camera_behind_a_second_interface_is_found(self):
        self.lab.start_sim(self.seg, {"cameras": [V_CAM, R3_CAM]})
        second = self.lab.add_segment("10.214.0.1/24", ["172.16.5.2/24", "172.16.5.20/24"])
        self.lab.start_sim(second, {"cameras": [
            dict(V3_CAM, mac="aa:bb:cc:00:11:99", ip="172.16.5.20"),
            dict(R3_CAM, mac="00:11:22:33:44:99", device_id="R3DEV099", ip="172.16.5.21"),
            dict(R6_CAM, mac="02:00:00:00:00:99", ip="172.16.5.22")]})
        entries = self.scan("--passes", "2", *FAST, "--wait-ms", "700")
        self.assertEqual(sorted(e["szMac"] for e in entries),
                         ["00:11:22:33:44:55", "00:11:22:33:44:99", "00A1B2C3D4E5",
                          "02:00:00:00:00:99", "aa:bb:cc:00:11:99"])

    def test_r6_info_sends_the_three_queries_and_merges_the_answers(self):
        sim = self.lab.start_sim(self.seg, {"cameras": [R6_CAM]})
        result = self.lab.camfinder("info", "--family", "R6", "--mac", R6_CAM["mac"], "--json", "--raw")
        self.assertEqual(result.returncode, 0, result.stderr)
        record = json.loads(result.stdout)
        self.assertEqual(record["szVersion"], "SW-1.2.3")
        self.assertEqual(record["szPwd"], "WEB-4.5")
        self.assertEqual(record["szDDnsServer"], "r6.ddns.net")
        self.assertEqual(record["szDDnsHost"], "myr6")
        self.assertEqual(record["szAcc"], "ACC01")
        self.assertEqual(record["nResolution"], 3)
        self.assertEqual(record["szIP"], R6_CAM["ip"], "query answers leave the address alone")
        queries = [d for d in sim.datagrams(6801) if len(d) == 136]
        self.assertEqual([struct.unpack_from("<H", q, 2)[0] for q in queries],
                         [0x0F0F, 0x0F12, 0x0F13])
        for q in queries:
            self.assertEqual(struct.unpack_from("<H", q, 6)[0], 128)
            self.assertEqual(q[96:102], bytes.fromhex("020000000007"))
            self.assertEqual(q[104:111], bytes.fromhex("0102030405060a"))
            self.assertEqual(q[8:8 + 13], b"192.168.77.13")

    def test_info_for_an_absent_camera_fails_with_a_reason(self):
        self.lab.start_sim(self.seg, {"cameras": [R6_CAM]})
        result = self.lab.camfinder("info", "--family", "R6", "--mac", "02:00:00:00:00:55",
                                    "--wait-ms", "800")
        self.assertEqual(result.returncode, 1)
        self.assertIn("02:00:00:00:00:55", result.stderr)

    def test_session_find_and_bind_errors(self):
        self.lab.start_sim(self.seg, {"cameras": [V_CAM, R6_CAM]})
        probe = os.environ.get("CAMFINDER_SESSION_PROBE")
        if not probe:
            self.skipTest("session probe not built")
        result = self.lab.run_in_prog(probe)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_busy_port_is_reported_and_other_families_work(self):
        self.lab.start_sim(self.seg, {"cameras": [V_CAM, R6_CAM]})
        blocker = subprocess.Popen(
            ["ip", "netns", "exec", self.lab.prog, sys.executable, "-c",
             "import socket,time;s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM);"
             "s.bind(('0.0.0.0',10111));print('bound',flush=True);time.sleep(60)"],
            stdout=subprocess.PIPE, text=True)
        self.addCleanup(blocker.stdout.close)
        self.addCleanup(blocker.wait)
        self.addCleanup(blocker.kill)
        self.assertEqual(blocker.stdout.readline().strip(), "bound")
        result = self.lab.camfinder("scan", "--json", "--raw", "--passes", "1", "--wait-ms", "700")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("R6", result.stderr)
        self.assertIn("10111", result.stderr)
        self.assertEqual([e["type"] for e in json.loads(result.stdout)], ["V"])


if __name__ == "__main__":
    netlab.main()
