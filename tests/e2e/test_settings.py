"""Settings end to end: `camfinder set` against simulated cameras that apply what they
receive, checked on the wire and in the cameras' next discovery answers."""

import json
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netlab  # noqa: E402
from test_discovery import PROG_ADDR, R3_CAM, R6_CAM, SIM_ADDRS, V_CAM  # noqa: E402

V_SIM = dict(V_CAM, user="admin", password="admin")
R3_SIM = dict(R3_CAM, user="admin", password="korvo")


def field(data, offset, width):
    return data[offset:offset + width].split(b"\0", 1)[0]


class Settings(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        self.seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        self.sim = self.lab.start_sim(self.seg, {"cameras": [V_SIM, R3_SIM, R6_CAM]})

    def set(self, *args, password=None):
        extra = ["--password-stdin"] if password is not None else []
        return self.lab.camfinder("set", *args, *extra, "--wait-ms", "2000",
                                  stdin=(password + "\n") if password is not None else None)

    def listed(self, mac):
        result = self.lab.camfinder("scan", "--json", "--raw", "--passes", "1", "--wait-ms", "700")
        self.assertEqual(result.returncode, 0, result.stderr)
        return [e for e in json.loads(result.stdout) if e["szMac"] == mac][0]

    def r3_commands(self):
        return [d.decode() for d in self.sim.datagrams(8002) if d.startswith(b"CMD ")]

    def test_v_sends_one_84_byte_command_and_the_camera_takes_it(self):
        result = self.set("--family", "V", "--mac", V_CAM["mac"], "--ip", "192.168.77.50",
                          "--port", "8090", "--user", " admin ", password="admin")
        self.assertEqual(result.returncode, 0, result.stderr)
        commands = [d for d in self.sim.datagrams(10000) if len(d) != 27]
        self.assertEqual(len(commands), 1)
        cmd = commands[0]
        self.assertEqual(len(cmd), 84)
        self.assertEqual(cmd[:6], b"MO_I\x02\x00")
        self.assertEqual(struct.unpack_from("<I", cmd, 15)[0], 61)
        self.assertEqual(cmd[23:27], bytes(4))
        self.assertEqual(cmd[27:40], V_CAM["mac"].encode() + bytes(1))
        self.assertEqual(cmd[40:53], b"admin".ljust(13, b"\0"), "the user name is trimmed")
        self.assertEqual(cmd[53:66], b"admin".ljust(13, b"\0"))
        self.assertEqual(list(cmd[66:82]), [192, 168, 77, 50, 255, 255, 255, 0,
                                            192, 168, 77, 1, 192, 168, 77, 53])
        self.assertEqual(cmd[82:84], b"\x1f\x9a")
        camera = self.listed(V_CAM["mac"])
        self.assertEqual((camera["szIP"], camera["Port"]), ("192.168.77.50", 8090))

    def test_r3_dns_only_sends_only_the_network_command(self):
        result = self.set("--family", "R3", "--mac", R3_CAM["mac"], "--dns1", "1.1.1.1")
        self.assertEqual(result.returncode, 0, result.stderr)
        commands = self.r3_commands()
        self.assertEqual(len(commands), 1)
        head, body = commands[0].split("\r\n\r\n", 1)
        self.assertRegex(head, r"^CMD \* HDS/1\.0\r\nCSeq:2\r\nClient-ID:[0-9A-F-]{36}\r\n"
                               r"Accept-Type:text/HDP\r\nAuthorization:Basic admin:korvo\r\n"
                               r"Device-ID:R3DEV001\r\nContent-Length:\d+$")
        self.assertEqual(body, "netconf set -ipaddr 192.168.77.11 -netmask 255.255.255.0 "
                               "-gateway 192.168.77.1 -dhcp off -fdnsip 1.1.1.1 -sdnsip 8.8.4.4 "
                               "-dnsstat 1 -hwaddr 00:11:22:33:44:55\r\n\r\n")
        self.assertEqual(int(head.rsplit(":", 1)[1]), len(body))
        self.assertEqual(self.listed(R3_CAM["mac"])["szDnsServer"], "1.1.1.1")

    def test_r3_name_only_sends_only_the_name_command(self):
        result = self.set("--family", "R3", "--mac", R3_CAM["mac"], "--name", "  Portão  ")
        self.assertEqual(result.returncode, 0, result.stderr)
        commands = self.r3_commands()
        self.assertEqual(len(commands), 1)
        head, body = commands[0].split("\r\n\r\n", 1)
        self.assertIn("\r\nCSeq:4\r\n", head)
        self.assertEqual(body, "dnameset set -name Portão.\r\n\r\n")
        self.assertEqual(int(head.rsplit(":", 1)[1]),
                         len("dnameset set -name Portão.".encode()))
        self.assertEqual(self.listed(R3_CAM["mac"])["szName"], "Portão")

    def test_r3_unchanged_record_sends_nothing(self):
        result = self.set("--family", "R3", "--mac", R3_CAM["mac"], "--port", str(R3_CAM["port"]))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("nothing changed", result.stdout)
        self.assertEqual(self.r3_commands(), [])

    def test_r6_sends_one_modify_request_with_old_and_new_blocks(self):
        result = self.set("--family", "R6", "--mac", R6_CAM["mac"], "--ip", "192.168.77.60",
                          "--name", "Sala 2", "--network", "fixed")
        self.assertEqual(result.returncode, 0, result.stderr)
        modify = [d for d in self.sim.datagrams(6801) if len(d) == 264]
        self.assertEqual(len(modify), 1)
        m = modify[0]
        self.assertEqual(m[:8], b"\x10\x10\x02\x0f\x00\x00\x00\x01")
        self.assertEqual(field(m, 8, 16), b"192.168.77.13")
        self.assertEqual(field(m, 136, 16), b"192.168.77.60")
        self.assertEqual(field(m, 8 + 104, 24), b"Sala")
        self.assertEqual(field(m, 136 + 104, 24), b"Sala 2")
        self.assertEqual((m[8 + 103], m[136 + 103]), (1, 0))
        for block in (8, 136):
            self.assertEqual(m[block + 88:block + 94], bytes.fromhex("020000000007"))
            self.assertEqual(m[block + 96:block + 103], bytes.fromhex("0102030405060a"))
        camera = self.listed(R6_CAM["mac"])
        self.assertEqual((camera["szIP"], camera["szName"], camera["IpAss"]),
                         ("192.168.77.60", "Sala 2", 0))

    def test_settings_leave_only_by_the_interface_the_camera_answered_on(self):
        # A second adapter whose segment has a listener and no camera: discovery reaches it,
        # settings (which carry credentials) must not.
        other = self.lab.add_segment("10.214.0.1/24", ["172.16.9.2/24"])
        listener = self.lab.start_sim(other, {"cameras": []})
        cases = [
            ("V", V_CAM["mac"], 10000, lambda d: len(d) == 84),
            ("R3", R3_CAM["mac"], 8002, lambda d: d.startswith(b"CMD ")),
            ("R6", R6_CAM["mac"], 6801, lambda d: len(d) == 264),
        ]
        for family, mac, port, is_setting in cases:
            with self.subTest(family=family):
                # What leaves is the point here, not whether the camera takes it.
                result = self.set("--family", family, "--mac", mac, "--dns1", "9.9.9.10",
                                  "--no-confirm", password="admin")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(len([d for d in self.sim.datagrams(port) if is_setting(d)]), 1)
                heard = listener.datagrams(port)
                self.assertTrue(heard, "discovery goes out on every interface")
                self.assertEqual([d for d in heard if is_setting(d)], [])

    def test_confirmation_passes_leave_only_by_the_interface_the_camera_answered_on(self):
        # The passes that find the camera go out everywhere; those that watch it take the setting,
        # only where it answered.
        other = self.lab.add_segment("10.214.0.1/24", ["172.16.9.2/24"])
        listener = self.lab.start_sim(other, {"cameras": []})
        result = self.set("--family", "R6", "--mac", R6_CAM["mac"], "--port", "8088")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("confirmed", result.stdout)
        searches_here = [d for d in self.sim.datagrams(6801) if len(d) != 264]
        searches_there = listener.datagrams(6801)
        self.assertTrue(searches_there, "discovery goes out on every interface")
        self.assertGreater(len(searches_here), len(searches_there))

    def test_bad_address_sends_nothing_and_names_the_field(self):
        cases = [
            ("V", V_CAM["mac"], ["--gateway", "192.168.77.300"], "Gateway"),
            ("V", V_CAM["mac"], ["--dns1", ""], "Primary DNS"),
            ("R3", R3_CAM["mac"], ["--ip", "192.168.77"], "IP"),
            ("R6", R6_CAM["mac"], ["--mask", "255.255.0.x"], "Sub Mask"),
        ]
        for family, mac, options, label in cases:
            with self.subTest(family=family, options=options):
                result = self.set("--family", family, "--mac", mac, *options, password="admin")
                # A usage error, found with the other options: not even discovery goes out.
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(label, result.stderr)
                self.assertIn("nothing was sent", result.stderr)
        self.assertEqual(self.sim.datagrams(10000), [])
        self.assertEqual(self.r3_commands(), [])
        self.assertEqual(self.sim.datagrams(6801), [])

    def test_usage_errors_and_absent_camera(self):
        result = self.set("--family", "V", "--mac", V_CAM["mac"], "--port", " ")
        self.assertEqual(result.returncode, 2)
        self.assertIn("port", result.stderr)
        result = self.set("--family", "X", "--mac", V_CAM["mac"])
        self.assertEqual(result.returncode, 2)
        result = self.set("--family", "V", "--mac", "00A1B2C3D4FF")
        self.assertEqual(result.returncode, 1)
        self.assertIn("00A1B2C3D4FF", result.stderr)

    def test_thirteen_character_credentials_fill_their_fields(self):
        result = self.set("--family", "V", "--mac", V_CAM["mac"], "--ip", "192.168.77.51",
                          "--user", "administrator", "--no-confirm", password="0123456789abc")
        self.assertEqual(result.returncode, 0, result.stderr)
        cmd = [d for d in self.sim.datagrams(10000) if len(d) == 84][0]
        self.assertEqual(cmd[40:53], b"administrator")
        self.assertEqual(cmd[53:66], b"0123456789abc")

if __name__ == "__main__":
    netlab.main()
