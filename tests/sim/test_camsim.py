"""Self-tests of the camera simulator: its messages, byte for byte, and its reactions.

Expected bytes are assembled here field by field at their table offsets rather than
with the simulator's own builders, so a wrong offset cannot agree with itself.
Run with: python3 -m unittest discover -s tests/sim
"""

import base64
import io
import json
import random
import struct
import unittest

import camsim


def camera(family, n=0, **fields):
    return camsim.make_camera({"family": family, **fields}, n)


def simulator(*cameras, malformed=False):
    stream = io.StringIO()
    sim = camsim.Simulator(list(cameras), malformed, camsim.Log(stream))
    return sim, stream


def events(stream, name=None):
    records = [json.loads(line) for line in stream.getvalue().splitlines()]
    return [r for r in records if r.get("event") == name] if name else records


def put(buf, offset, raw):
    buf[offset:offset + len(raw)] = raw


def extract_value(text, key):
    """How the program's information query reads var key="value"; statements."""
    start = text.find(key)
    if start < 0:
        return ""
    piece = text[start:]
    semicolon = piece[:255].find(";")
    if semicolon < 0:
        return ""
    return piece[len(key) + 2:semicolon - 1]


V_REQUEST = b"MO_I" + b"\0\0" + b"\0" * 9 + b"\x04\0\0\0" + b"\0" * 4 + b"\0\0\0\x01"
R6_DISCOVERY = bytes([0x10, 0x10, 0x01, 0x0F, 0, 0, 0, 0])
R3_CLIENT = "0f8e2a1c-3b4d-4e5f-8a9b-1c2d3e4f5a6b"


def r3_search(client_id=R3_CLIENT):
    return (f"SEARCH * HDS/1.0\r\nCSeq:1\r\nClient-ID:{client_id}\r\n"
            "Accept-Type:text/HDP\r\nContent-Length:0\r\n\r\n").encode()


def r3_command(cseq, body, device_id, auth, trailer="", content_length=None):
    length = len(body) if content_length is None else content_length
    return (f"CMD * HDS/1.0\r\nCSeq:{cseq}\r\nClient-ID:{R3_CLIENT}\r\nAccept-Type:text/HDP\r\n"
            f"Authorization:Basic {auth}\r\nDevice-ID:{device_id}\r\n"
            f"Content-Length:{length}\r\n\r\n{body}{trailer}").encode()


def v_setting(mac, user, password, ip, mask, gateway, dns, port, code=2, size=84):
    buf = bytearray(84)
    put(buf, 0, b"MO_I")
    struct.pack_into("<H", buf, 4, code)
    struct.pack_into("<I", buf, 15, 61)
    put(buf, 27, mac.encode()[:13])
    put(buf, 40, user.encode()[:13])
    put(buf, 53, password.encode()[:13])
    for offset, address in ((66, ip), (70, mask), (74, gateway), (78, dns)):
        put(buf, offset, bytes(int(p) for p in address.split(".")))
    struct.pack_into(">H", buf, 82, port)
    return bytes(buf[:size]).ljust(size, b"\0")


def r6_block(ip="10.1.2.3", mask="255.0.0.0", gateway="10.0.0.1", dns1="1.1.1.1",
             dns2="9.9.9.9", port=81, ddns_port=82, data_port=83, multi_port=84,
             mac=b"\x02\x00\x00\x06\x00\x00", serial=bytes(range(7)), dhcp=0, name=b"Hall"):
    buf = bytearray(128)
    for offset, text in ((0, ip), (16, mask), (32, gateway), (48, dns1), (64, dns2)):
        put(buf, offset, text.encode())
    struct.pack_into("<4H", buf, 80, port, ddns_port, data_port, multi_port)
    put(buf, 88, mac)
    put(buf, 96, serial)
    buf[103] = dhcp
    put(buf, 104, name)
    return bytes(buf)


def r6_request(code, *blocks, payload=None, size=None):
    body = b"".join(blocks)
    head = bytes([0x10, 0x10]) + struct.pack("<HHH", code, 0,
                                             len(body) if payload is None else payload)
    data = head + body
    return data if size is None else data[:size].ljust(size, b"\0")


def http_request(target, headers=(), version="HTTP/1.1"):
    lines = [f"GET {target} {version}", *(f"{k}: {v}" for k, v in headers)]
    return camsim.parse_http_head("\r\n".join(lines).encode("latin-1"))


def http_split(answer):
    head, _, body = answer.partition(b"\r\n\r\n")
    return head.decode().split("\r\n")[0], body.decode()


class VFamily(unittest.TestCase):
    CAM = dict(mac="00A1B2C3D4E5", name="Porta", ip="192.168.7.9", mask="255.255.254.0",
               gateway="192.168.7.1", dns1="8.8.4.4", version=[1, 2, 3, 4, 5, 6, 7, 8],
               port=8080, dhcp=1, ddns_server="ddns.example.org", ddns_user="joana")

    def test_answer_is_byte_exact_for_both_payload_sizes(self):
        for payload in (65, 195):
            with self.subTest(payload=payload):
                expected = bytearray(23 + payload)
                put(expected, 0, b"MO_I\x01\x00")
                struct.pack_into("<I", expected, 15, payload)
                put(expected, 23, b"00A1B2C3D4E5")
                put(expected, 36, b"Porta")
                put(expected, 57, bytes([192, 168, 7, 9, 255, 255, 254, 0, 192, 168, 7, 1,
                                         8, 8, 4, 4]))
                put(expected, 77, bytes([1, 2, 3, 4, 5, 6, 7, 8]))
                put(expected, 85, b"\x1f\x90")  # 8080, big-endian
                expected[87] = 1
                if payload == 195:
                    put(expected, 88, b"ddns.example.org")
                    put(expected, 153, b"joana")
                cam = camera("V", payload=payload, **self.CAM)
                self.assertEqual(camsim.build_v_answer(cam), bytes(expected))

    def test_texts_fill_their_fields_and_are_never_cut_inside_a_character(self):
        cases = [  # name, bytes of the 21-byte field
            ("x" * 21, b"x" * 21),
            ("x" * 25, b"x" * 21),
            ("x" * 20 + "é", b"x" * 20 + b"\0"),
            ("Câmera ü", "Câmera ü".encode().ljust(21, b"\0")),
        ]
        for name, field in cases:
            with self.subTest(name=name):
                answer = camsim.build_v_answer(camera("V", name=name, mac="0123456789ABCDEF"))
                self.assertEqual(answer[36:57], field)
                self.assertEqual(answer[23:36], b"0123456789ABC")

    def test_only_the_27_byte_request_is_answered(self):
        cases = [
            ("request", V_REQUEST, True),
            ("one byte short", V_REQUEST[:-1], False),
            ("one byte long", V_REQUEST + b"\0", False),
            ("answer code", V_REQUEST[:4] + b"\x01" + V_REQUEST[5:], False),
            ("payload length 5", V_REQUEST[:15] + b"\x05" + V_REQUEST[16:], False),
            ("not MO_I", b"MO_J" + V_REQUEST[4:], False),
        ]
        for label, data, answered in cases:
            with self.subTest(label):
                cam = camera("V", **self.CAM)
                sim, _ = simulator(cam, camera("R6"))
                sends = sim.handle_datagram(camsim.V_PORT, data, ("10.0.0.5", 3565))
                self.assertEqual(sends, [("255.255.255.255", 3565, camsim.build_v_answer(cam))]
                                 if answered else [])

    def test_setting_command(self):
        new = ("10.9.8.7", "255.0.0.0", "10.0.0.1", "1.0.0.1", 81)
        cases = [  # label, command, applied
            ("match", v_setting("00A1B2C3D4E5", "admin", "admin", *new), True),
            ("wrong password", v_setting("00A1B2C3D4E5", "admin", "admim", *new), False),
            ("wrong user", v_setting("00A1B2C3D4E5", "root", "admin", *new), False),
            ("other camera", v_setting("00A1B2C3D4E6", "admin", "admin", *new), False),
            ("MAC case differs", v_setting("00a1b2c3d4e5", "admin", "admin", *new), False),
            ("83 bytes", v_setting("00A1B2C3D4E5", "admin", "admin", *new, size=83), False),
            ("code 1", v_setting("00A1B2C3D4E5", "admin", "admin", *new, code=1), False),
        ]
        for label, command, applied in cases:
            with self.subTest(label):
                cam = camera("V", **self.CAM)
                sim, log = simulator(cam)
                self.assertEqual(sim.handle_datagram(camsim.V_PORT, command, ("10.0.0.5", 10000)), [])
                answer = sim.handle_datagram(camsim.V_PORT, V_REQUEST, ("10.0.0.5", 10000))[0][2]
                if applied:
                    self.assertEqual(answer[57:73], bytes([10, 9, 8, 7, 255, 0, 0, 0, 10, 0, 0, 1,
                                                           1, 0, 0, 1]))
                    self.assertEqual(answer[85:87], b"\x00\x51")
                    self.assertEqual(events(log, "applied")[0]["fields"],
                                     {"ip": "10.9.8.7", "mask": "255.0.0.0", "gateway": "10.0.0.1",
                                      "dns1": "1.0.0.1", "port": 81})
                else:
                    self.assertEqual(answer, camsim.build_v_answer(camera("V", **self.CAM)))
                    self.assertEqual(events(log, "applied"), [])
                if "wrong" in label:
                    self.assertFalse(events(log, "rejected")[0]["credentials_ok"])

    def test_credentials_longer_than_the_field_match_when_cut_to_13_bytes(self):
        cam = camera("V", **self.CAM, password="a-very-long-password")
        sim, log = simulator(cam)
        sim.handle_datagram(camsim.V_PORT, v_setting("00A1B2C3D4E5", "admin", "a-very-long-password",
                                                     "1.2.3.4", "255.0.0.0", "1.0.0.1", "1.1.1.1", 80),
                            ("10.0.0.5", 10000))
        self.assertEqual(cam["ip"], "1.2.3.4")

    def test_p2p_page_holds_the_uid_20_characters_three_after_the_first_equals_sign(self):
        cam = camera("V", uid="ABCD-123456-EFGHIJKL")
        sim, log = simulator(cam)
        status, body = http_split(sim.handle_http(cam, http_request("/get_p2p.cgi?user=admin&pwd=")))
        self.assertEqual(status, "HTTP/1.1 200 OK")
        self.assertIn("P2PUID", body)
        start = body.index("=") + 3
        self.assertEqual(body[start:start + 20], "ABCD-123456-EFGHIJKL")


class V3Family(unittest.TestCase):
    def test_record_is_byte_exact(self):
        cam = camera("V3", mac="aa:bb:cc:0d:0e:0f", uid="ABCD-000123-XYZWV", name="Garagem",
                     ip="172.16.5.4", mask="255.255.0.0", gateway="172.16.0.1", dns1="8.8.8.8",
                     dns2="", port=0x1F91, user="admin", password="pw", sysver="48.53.64.90",
                     softver="3.1.0.25")
        expected = bytearray(279)
        put(expected, 0, b"DH\x02\x01")
        for offset, text in ((4, b"172.16.5.4"), (20, b"255.255.0.0"), (36, b"172.16.0.1"),
                             (52, b"8.8.8.8"), (92, b"ABCD-000123-XYZWV"), (124, b"Garagem"),
                             (156, b"48.53.64.90"), (172, b"3.1.0.25"), (188, b"admin"),
                             (221, b"pw")):
            put(expected, offset, text)
        put(expected, 84, bytes([0xAA, 0xBB, 0xCC, 0x0D, 0x0E, 0x0F]))
        put(expected, 90, b"\x91\x1f")  # little-endian port
        self.assertEqual(camsim.build_v3_answer(cam), bytes(expected))

    def test_full_width_texts_have_no_terminator_and_do_not_spill(self):
        answer = camsim.build_v3_answer(camera("V3", name="N" * 40, ip="1" * 20, uid="U" * 32))
        self.assertEqual(answer[124:156], b"N" * 32)
        self.assertEqual(answer[4:20], b"1" * 16)
        self.assertEqual(answer[20:24], b"255.")
        self.assertEqual(answer[156:160], b"48.5")

    def test_only_the_exact_four_bytes_are_answered(self):
        cam = camera("V3")
        for data, answered in ((b"DH\x01\x01", True), (b"DH\x01", False), (b"DH\x01\x01\x00", False),
                               (b"DH\x01\x02", False), (camsim.build_v3_answer(cam), False)):
            with self.subTest(data=data[:8]):
                sim, _ = simulator(cam, camera("V"))
                sends = sim.handle_datagram(camsim.V3_PORT, data, ("10.0.0.5", 8600))
                self.assertEqual(len(sends), 1 if answered else 0)
                if answered:
                    self.assertEqual(sends[0][:2], ("255.255.255.255", 8600))

    def test_set_network(self):
        base = ("/set_network.cgi?ipaddr=10.0.0.9&mask=255.0.0.0&gateway=10.0.0.1"
                "&dns1=1.1.1.1&dns2=&dhcp=0&port=8081")
        cases = [  # label, camera password, query tail, body
            ("plain", "secret", "&loginuse=admin&loginpas=secret", "ok"),
            ("escaped", "a&b c#d+e", "&loginuse=admin&loginpas=a%26b%20c%23d%2Be", "ok"),
            ("empty password", "", "&loginuse=admin&loginpas=", "ok"),
            ("unescaped ampersand", "a&b", "&loginuse=admin&loginpas=a&b", "error"),
            ("wrong password", "secret", "&loginuse=admin&loginpas=secreT", "error"),
            ("no credentials", "secret", "", "error"),
        ]
        for label, password, tail, body in cases:
            with self.subTest(label):
                cam = camera("V3", password=password)
                sim, log = simulator(cam)
                status, text = http_split(sim.handle_http(cam, http_request(base + tail)))
                self.assertEqual((status, text.strip()), ("HTTP/1.1 200 OK", body))
                if body == "error":
                    self.assertNotIn("ok", text)  # success is read as "ok" anywhere in the body
                if body == "ok":
                    self.assertEqual((cam["ip"], cam["mask"], cam["gateway"], cam["dns1"],
                                      cam["dns2"], cam["port"]),
                                     ("10.0.0.9", "255.0.0.0", "10.0.0.1", "1.1.1.1", "", 8081))
                    answer = camsim.build_v3_answer(cam)
                    self.assertEqual(answer[4:13], b"10.0.0.9\0")
                    self.assertEqual(answer[90:92], struct.pack("<H", 8081))
                else:
                    self.assertEqual(cam["ip"], "192.168.1.10")

    def test_set_network_with_a_bad_port_is_refused(self):
        for port in ("", "x", "0", "70000"):
            with self.subTest(port=port):
                cam = camera("V3")
                sim, _ = simulator(cam)
                answer = sim.handle_http(cam, http_request(
                    "/set_network.cgi?ipaddr=10.0.0.9&mask=255.0.0.0&gateway=10.0.0.1"
                    f"&dns1=&dns2=&dhcp=0&port={port}&loginuse=admin&loginpas="))
                self.assertEqual(http_split(answer)[1].strip(), "error")
                self.assertEqual(cam["port"], 80)

    def test_information_pages(self):
        cam = camera("V3", uid="WXYZ-123456-ABCDE", version="48.53.64.90",
                     wifi_mac="00:11:22:33:44:55")
        sim, _ = simulator(cam)
        uid_page = http_split(sim.handle_http(cam, http_request("/gettutkinfo.cgi?user=admin&pwd=korvo")))[1]
        status = http_split(sim.handle_http(cam, http_request("/get_status.cgi?user=admin&pwd=korvo")))[1]
        self.assertEqual(extract_value(uid_page, "uid"), "WXYZ-123456-ABCDE")
        self.assertNotIn("Failed", status)
        self.assertEqual(extract_value(status, "sys_ver"), "48.53.64.90")
        self.assertEqual(extract_value(status, "deviceid"), "WXYZ-123456-ABCDE")
        self.assertEqual(extract_value(status, "wifimac"), "00:11:22:33:44:55")

    def test_failing_status_and_hanging_camera(self):
        cam = camera("V3", status_fails=True)
        sim, _ = simulator(cam)
        self.assertIn("Failed", http_split(sim.handle_http(cam, http_request("/get_status.cgi")))[1])
        self.assertIn("uid", http_split(sim.handle_http(cam, http_request("/gettutkinfo.cgi")))[1])
        hung = camera("V3", http_hang=True)
        self.assertIsNone(simulator(hung)[0].handle_http(hung, http_request("/get_status.cgi")))

    def test_reboot_answers_ok_and_records_the_credentials(self):
        cam = camera("V3", password="pw")
        sim, log = simulator(cam)
        answer = sim.handle_http(cam, http_request("/reboot.cgi?user=admin&pwd=nope"))
        self.assertEqual(http_split(answer)[1].strip(), "ok")
        self.assertEqual(events(log, "reboot")[0]["credentials_ok"], False)


class R6Family(unittest.TestCase):
    MAC = "02:00:00:06:02:03"
    CAM = dict(mac=MAC, serial="0a1b2c3d4e5f60", ip="192.168.0.50", mask="255.255.255.0",
               gateway="192.168.0.1", dns1="8.8.8.8", dns2="8.8.4.4", port=8000,
               ddns_port=0x1234, data_port=9000, multi_port=9001, dhcp=2,
               name="Q" * 30, status=0)

    def expected_block(self):
        return r6_block(ip="192.168.0.50", mask="255.255.255.0", gateway="192.168.0.1",
                        dns1="8.8.8.8", dns2="8.8.4.4", port=8000, ddns_port=0x1234,
                        data_port=9000, multi_port=9001, mac=bytes.fromhex("020000060203"),
                        serial=bytes.fromhex("0a1b2c3d4e5f60"), dhcp=2, name=b"Q" * 24)

    def test_discovery_answer_is_byte_exact(self):
        for status in (0, 1):
            with self.subTest(status=status):
                cam = camera("R6", **{**self.CAM, "status": status})
                sim, _ = simulator(cam)
                sends = sim.handle_datagram(camsim.R6_PORT, R6_DISCOVERY, ("10.0.0.5", 10111))
                expected = (bytes([0x10, 0x10, 0x01, 0x8F, 0, 0, 132, 0, status, 0, 0, 0])
                            + self.expected_block())
                self.assertEqual(sends, [("255.255.255.255", 10111, expected)])

    def test_queries_are_answered_for_the_camera_whose_mac_they_carry(self):
        cam = camera("R6", **self.CAM, acc="ACC123", ddns_server="s" * 40, multi_ip="239.1.2.3",
                     resolution=0x0102, ddns_interval=0x0304, ddns_host="host.example",
                     ddns_user="u", ddns_pwd="p", pppoe_pwd="pp", fmt_mac="020000060203",
                     soft_version="V2.1.0.16", web_version="W" * 20)
        other = camera("R6", 1)
        sim, _ = simulator(other, cam)
        query = r6_block(mac=bytes.fromhex("020000060203"))
        self.assertEqual(query[88:94], bytes.fromhex("020000060203"))

        extra = bytearray(344)
        for offset, text in ((0, b"ACC123"), (6, b"s" * 30), (36, b"239.1.2.3"), (72, b"host.example"),
                             (136, b"u"), (200, b"p"), (264, b"pp"), (296, b"020000060203")):
            put(extra, offset, text)
        put(extra, 68, b"\x02\x01\x04\x03")
        cases = [
            (0x0F0F, bytes([0x10, 0x10, 0x0F, 0x8F, 0, 0, 0xD8, 0x01]) + self.expected_block()
             + bytes(extra)),
            (0x0F12, bytes([0x10, 0x10, 0x12, 0x8F, 0, 0, 144, 0]) + self.expected_block()
             + b"V2.1.0.16".ljust(16, b"\0")),
            (0x0F13, bytes([0x10, 0x10, 0x13, 0x8F, 0, 0, 144, 0]) + self.expected_block() + b"W" * 16),
        ]
        for code, expected in cases:
            with self.subTest(code=hex(code)):
                sends = sim.handle_datagram(camsim.R6_PORT, r6_request(code, query), ("10.0.0.5", 10111))
                self.assertEqual(sends, [("255.255.255.255", 10111, expected)])
                self.assertEqual(len(expected), 480 if code == 0x0F0F else 152)

    def test_malformed_queries_get_no_answer(self):
        query = r6_block(mac=bytes.fromhex("020000060203"))
        cases = [
            ("unknown MAC", r6_request(0x0F0F, r6_block(mac=bytes.fromhex("020000060204")))),
            ("short", r6_request(0x0F0F, query)[:135]),
            ("payload length 0", r6_request(0x0F0F, query, payload=0)),
            ("answer code", r6_request(0x8F0F, query)),
            ("unknown code", r6_request(0x0F10, query)),
            ("bad magic", b"\x10\x11" + r6_request(0x0F0F, query)[2:]),
            ("discovery with payload", r6_request(0x0F01, b"\0" * 8)),
        ]
        for label, data in cases:
            with self.subTest(label):
                sim, log = simulator(camera("R6", **self.CAM))
                self.assertEqual(sim.handle_datagram(camsim.R6_PORT, data, ("10.0.0.5", 10111)), [])
                self.assertEqual(len(events(log, "ignored")), 1)

    def test_modify_takes_the_new_block(self):
        cam = camera("R6", **self.CAM)
        sim, log = simulator(cam)
        old = r6_block(mac=bytes.fromhex("020000060203"))
        new = r6_block(ip="10.20.30.40", mask="255.255.0.0", gateway="10.20.0.1", dns1="",
                       dns2="1.1.1.1", port=81, ddns_port=82, data_port=83, multi_port=84,
                       mac=bytes.fromhex("020000060203"), dhcp=0, name="Ñame".encode())
        self.assertEqual(sim.handle_datagram(camsim.R6_PORT, r6_request(0x0F02, old, new),
                                             ("10.0.0.5", 10111)), [])
        answer = sim.handle_datagram(camsim.R6_PORT, R6_DISCOVERY, ("10.0.0.5", 10111))[0][2]
        expected = bytearray(new)
        put(expected, 96, bytes.fromhex("0a1b2c3d4e5f60"))  # the serial stays the camera's
        self.assertEqual(answer[12:], bytes(expected))
        self.assertEqual(events(log, "applied")[0]["fields"]["name"], "Ñame")

    def test_modify_for_another_camera_changes_nothing(self):
        cam = camera("R6", **self.CAM)
        sim, _ = simulator(cam)
        old = r6_block(mac=bytes.fromhex("020000060204"))
        sim.handle_datagram(camsim.R6_PORT, r6_request(0x0F02, old, r6_block()), ("10.0.0.5", 10111))
        self.assertEqual(cam["ip"], "192.168.0.50")


class R3Family(unittest.TestCase):
    def cam(self, **fields):
        return camera("R3", device_id="ABCD1234", name="Sala", model="M-1", mac="02:1C:27:AA:BB:CC",
                      ip="192.168.1.88", mask="255.255.255.0", gateway="192.168.1.1", port=81,
                      version="V1.2.3", dhcp=1, ddns=0, fdns="8.8.8.8", sdns="",
                      ddns_enable="0", ddns_user="du", ddns_passwd="dp", ddns_host="h.example",
                      ddns_port=8080, **fields)

    def test_search_answer_echoes_the_client_id(self):
        sim, _ = simulator(self.cam())
        sends = sim.handle_datagram(camsim.R3_PORT, r3_search(), ("10.0.0.5", 10113))
        body = ("Device-ID=ABCD1234\r\nDevice-Name=Sala\r\nDevice-Model=M-1\r\n"
                "MAC=02:1C:27:AA:BB:CC\r\nIP=192.168.1.88\r\nMASK=255.255.255.0\r\n"
                "Gateway=192.168.1.1\r\nHttp-Port=81\r\nSoftware-Version=V1.2.3\r\nDhcp=1\r\n"
                "Ddns=0\r\nFdns=8.8.8.8\r\nSdns=\r\nDDNS-Enable=0\r\nDDNS-User=du\r\n"
                "DDNS-Passwd=dp\r\nDDNS-Host=h.example\r\nDDNS-Port=8080\r\n")
        expected = (f"HDS/1.0 200 OK\r\nCSeq:1\r\nClient-ID:{R3_CLIENT}\r\nAccept-Type:text/HDP\r\n"
                    f"Content-Length:{len(body)}\r\n\r\n{body}").encode()
        self.assertEqual(sends, [("239.255.255.250", 8002, expected)])

    def test_searches_without_client_id_or_start_line_are_ignored(self):
        for data in (r3_search("").replace(b"Client-ID:\r\n", b""),
                     r3_search().replace(b"SEARCH * HDS/1.0", b"SEARCH * HDS/2.0"),
                     b"HDS/1.0 200 OK\r\nClient-ID:x\r\n\r\n", b"\xff\xfe\x00"):
            with self.subTest(data=data[:30]):
                sim, _ = simulator(self.cam())
                self.assertEqual(sim.handle_datagram(camsim.R3_PORT, data, ("10.0.0.5", 10113)), [])

    def test_commands(self):
        netconf = ("netconf set -ipaddr 10.1.1.5 -netmask 255.255.0.0 -gateway 10.1.0.1 -dhcp off"
                   " -fdnsip  -sdnsip 1.1.1.1 -dnsstat 1 -hwaddr 02:1C:27:AA:BB:CC\r\n\r\n")
        ddns = "ddnsset set -fenable on -fport 8090 -fuser new user -fpasswd n:p -fhost x.example\r\n\r\n"
        cases = [  # label, datagram, fields applied (None: rejected or ignored)
            ("netconf", r3_command(2, netconf, "ABCD1234", "admin:korvo"),
             {"ip": "10.1.1.5", "mask": "255.255.0.0", "gateway": "10.1.0.1", "dhcp": 0,
              "fdns": "", "sdns": "1.1.1.1", "ddns": 1, "mac": "02:1C:27:AA:BB:CC"}),
            ("httpport", r3_command(3, "httpport set -httpport 8088\r\n\r\n", "ABCD1234", "admin:korvo"),
             {"port": 8088}),
            ("name with blanks", r3_command(4, "dnameset set -name Sala de estar.", "ABCD1234",
                                            "admin:korvo", trailer="\r\n\r\n"),
             {"name": "Sala de estar"}),
            ("ddns with its own account", r3_command(5, ddns, "ABCD1234", "new user:n:p"),
             {"ddns_enable": "1", "ddns_port": 8090, "ddns_user": "new user", "ddns_passwd": "n:p",
              "ddns_host": "x.example"}),
            ("ddns with the camera account", r3_command(5, ddns, "ABCD1234", "admin:korvo"), None),
            ("wrong password", r3_command(3, "httpport set -httpport 8088\r\n\r\n", "ABCD1234",
                                          "admin:admin"), None),
            ("Base64 credentials", r3_command(3, "httpport set -httpport 8088\r\n\r\n", "ABCD1234",
                                              base64.b64encode(b"admin:korvo").decode()), None),
            ("other device", r3_command(3, "httpport set -httpport 8088\r\n\r\n", "ABCD1235",
                                        "admin:korvo"), None),
            ("body of another command", r3_command(3, netconf, "ABCD1234", "admin:korvo"), None),
            ("name without the dot", r3_command(4, "dnameset set -name Sala", "ABCD1234",
                                                "admin:korvo", trailer="\r\n\r\n"), None),
            ("netconf missing an option", r3_command(2, netconf.replace(" -dnsstat 1", ""),
                                                     "ABCD1234", "admin:korvo"), None),
            ("dhcp neither on nor off", r3_command(2, netconf.replace("-dhcp off", "-dhcp 0"),
                                                   "ABCD1234", "admin:korvo"), None),
        ]
        for label, datagram, fields in cases:
            with self.subTest(label):
                cam = self.cam()
                before = dict(cam)
                sim, log = simulator(cam)
                self.assertEqual(sim.handle_datagram(camsim.R3_PORT, datagram, ("10.0.0.5", 10113)), [])
                applied = events(log, "applied")
                if fields is None:
                    self.assertEqual(applied, [])
                    self.assertEqual(cam, before)
                else:
                    self.assertEqual(applied[0]["fields"], fields)
                    self.assertTrue(applied[0]["content_length_ok"])
                    for key, value in fields.items():
                        self.assertEqual(cam[key], value)

    def test_commands_check_the_cameras_own_credentials(self):
        body = "httpport set -httpport 8088\r\n\r\n"
        for auth, applied in (("root:secret", True), ("admin:korvo", False), ("root:secre", False)):
            with self.subTest(auth=auth):
                cam = self.cam(user="root", password="secret")
                sim, log = simulator(cam)
                sim.handle_datagram(camsim.R3_PORT, r3_command(3, body, "ABCD1234", auth),
                                    ("10.0.0.5", 10113))
                self.assertEqual(cam["port"], 8088 if applied else 81)

    def test_content_length_is_checked_against_the_counted_body(self):
        cases = [  # label, cseq, body, trailer, declared, ok
            ("name counts up to the dot", 4, "dnameset set -name Ãb.", "\r\n\r\n", 22, True),
            ("name counting the trailer", 4, "dnameset set -name Ab.", "\r\n\r\n", 26, False),
            ("name in bytes", 4, "dnameset set -name Ãb.", "\r\n\r\n", 23, False),
            ("port counts its CR LF pairs", 3, "httpport set -httpport 81\r\n\r\n", "", 29, True),
            ("port without them", 3, "httpport set -httpport 81\r\n\r\n", "", 25, False),
        ]
        for label, cseq, body, trailer, declared, ok in cases:
            with self.subTest(label):
                command = camsim.parse_r3_command(
                    r3_command(cseq, body, "ABCD1234", "admin:korvo", trailer, declared).decode())
                self.assertEqual(command["content_length_ok"], ok)

    def test_param_page(self):
        good = "Basic " + base64.b64encode(b"admin:korvo").decode()
        cases = [  # label, spelling, cmd, authorization, status
            ("usual spelling", "getp2pattr", "getp2pattr", good, 200),
            ("other spelling refused", "getp2pattr", "gettp2pattr", good, 404),
            ("camera with two t", "gettp2pattr", "gettp2pattr", good, 200),
            ("two-t camera refuses one t", "gettp2pattr", "getp2pattr", good, 404),
            ("wrong password", "getp2pattr", "getp2pattr",
             "Basic " + base64.b64encode(b"admin:admin").decode(), 401),
            ("no authorization", "getp2pattr", "getp2pattr", None, 401),
            ("plain-text credentials", "getp2pattr", "getp2pattr", "Basic admin:korvo", 401),
        ]
        for label, spelling, cmd, auth, status in cases:
            with self.subTest(label):
                cam = self.cam(p2p_spelling=spelling, uid="ABCD-123456-EFGHI")
                sim, _ = simulator(cam)
                headers = [("Host", "192.168.1.88")] + ([("Authorization", auth)] if auth else [])
                answer = sim.handle_http(cam, http_request(
                    f"/cgi-bin/hi3510/param.cgi?cmd={cmd}", headers)).decode()
                lines = answer.split("\r\n")
                # 31 lines each ending in CR LF, so a fixed 31-line read ends with the answer.
                self.assertEqual(len(lines), 32)
                self.assertEqual(lines[-1], "")
                self.assertEqual(lines[0].split(" ")[1], str(status))
                joined = "".join(lines)
                self.assertEqual("HTTP/1.1 200 OK" in joined, status == 200)
                if status == 200:
                    self.assertEqual(extract_value(joined, "p2p_uid"), "ABCD-123456-EFGHI")
                    head, _, body = answer.partition("\r\n\r\n")
                    self.assertIn(f"Content-Length: {len(body.encode())}", head)


class HttpPlumbing(unittest.TestCase):
    def test_request_head_parsing(self):
        request = camsim.parse_http_head(b"GET /a.cgi?x=1 HTTP/1.1\r\nHost: h\r\nConnection: Keep-Alive")
        self.assertEqual((request.path, request.query, request.headers),
                         ("/a.cgi", "x=1", [["Host", "h"], ["Connection", "Keep-Alive"]]))
        self.assertTrue(request.keep_alive())
        for head in (b"GET /a b HTTP/1.1", b"GET /a", b"GET /a HTTP/1.1\r\nno colon",
                     b"GET /a HTTP/1.1\r\nAuthorization: Basic YWJj\r\nZGVm"):
            with self.subTest(head=head):
                with self.assertRaises(ValueError):
                    camsim.parse_http_head(head)

    def test_connection_persistence(self):
        for version, header, keep in (("HTTP/1.1", None, True), ("HTTP/1.1", "close", False),
                                      ("HTTP/1.0", None, False), ("HTTP/1.0", "keep-alive", True)):
            with self.subTest(version=version, header=header):
                headers = [("Connection", header)] if header else []
                self.assertEqual(http_request("/", headers, version).keep_alive(), keep)

    def test_basic_credentials(self):
        long = "u" * 40 + ":" + "p" * 40
        encoded = base64.b64encode(long.encode()).decode()
        for header, expected in (("Basic " + encoded, long), ("Basic YWRtaW46", "admin:"),
                                 ("Basic !!", None), ("Digest abc", None), (None, None)):
            with self.subTest(header=header):
                self.assertEqual(camsim.basic_credentials(header), expected)

    def test_connections_reach_the_camera_at_their_address(self):
        a = camera("V3", 0, ip="10.0.0.1", port=80)
        b = camera("R3", 1, ip="10.0.0.2", port=80)
        c = camera("V", 2, ip="10.0.0.3", port=81)
        r6 = camera("R6", 3, ip="10.0.0.4", port=82)
        sim, _ = simulator(a, b, c, r6)
        self.assertEqual(sim.http_ports(), {80, 81})
        self.assertIs(sim.http_camera("10.0.0.2", 80), b)
        self.assertIs(sim.http_camera("10.0.0.9", 81), c)  # the only camera on that port
        self.assertIsNone(sim.http_camera("10.0.0.9", 80))
        self.assertIsNone(sim.http_camera("10.0.0.4", 82))
        moved = []
        sim.on_new_http_port = moved.append
        sim.handle_http(a, http_request("/set_network.cgi?ipaddr=10.0.0.7&mask=255.0.0.0"
                                        "&gateway=10.0.0.254&dns1=&dns2=&dhcp=0&port=8080"
                                        "&loginuse=admin&loginpas="))
        self.assertEqual(moved, [8080])
        # The reboot that follows a change goes to the address the camera had before.
        self.assertIs(sim.http_camera("10.0.0.1", 80), a)
        self.assertIs(sim.http_camera("10.0.0.7", 8080), a)


class Discovery(unittest.TestCase):
    def test_answer_limit_counts_each_cameras_requests(self):
        limited = camera("V", 0, answer_limit=2)
        always = camera("V", 1)
        sim, log = simulator(limited, always)
        counts = [len(sim.handle_datagram(camsim.V_PORT, V_REQUEST, ("10.0.0.5", 3565)))
                  for _ in range(4)]
        self.assertEqual(counts, [2, 2, 1, 1])
        self.assertEqual(len(events(log, "silent")), 2)

    def test_every_family_answers_its_own_request_only(self):
        cams = [camera(f, i) for i, f in enumerate(camsim.FAMILIES)]
        requests = {camsim.V_PORT: V_REQUEST, camsim.V3_PORT: b"DH\x01\x01",
                    camsim.R6_PORT: R6_DISCOVERY, camsim.R3_PORT: r3_search()}
        for port, request in requests.items():
            for other_port in requests:
                with self.subTest(port=port, sent_to=other_port):
                    sim, _ = simulator(*cams)
                    sends = sim.handle_datagram(other_port, request, ("10.0.0.5", 4000))
                    self.assertEqual(len(sends), 1 if port == other_port else 0)


class MalformedTraffic(unittest.TestCase):
    """Every junk datagram must be one that a careful reader of that family drops."""

    @staticmethod
    def v_accepts(data):
        return (b"MO_I" in data and len(data) >= 19 and struct.unpack_from("<H", data, 4)[0] == 1
                and struct.unpack_from("<I", data, 15)[0] in (65, 195))

    @staticmethod
    def r6_adds_entry(data):
        head = data[:8].ljust(8, b"\0")
        code, length = struct.unpack_from("<H", head, 2)[0], struct.unpack_from("<H", head, 6)[0]
        status = data[8:10].ljust(2, b"\0")
        return length != 0 and code == 0x8F01 and status == b"\0\0"

    def test_junk_is_sent_before_the_real_answers_and_is_always_dropped(self):
        accepts = {
            camsim.V_PORT: self.v_accepts,
            camsim.V3_PORT: lambda d: len(d) > 6,
            camsim.R6_PORT: self.r6_adds_entry,
            camsim.R3_PORT: lambda d: b"HDS/1.0 200 OK" in d and R3_CLIENT.encode() in d,
        }
        requests = {camsim.V_PORT: V_REQUEST, camsim.V3_PORT: b"DH\x01\x01",
                    camsim.R6_PORT: R6_DISCOVERY, camsim.R3_PORT: r3_search()}
        cams = [camera(f, i) for i, f in enumerate(camsim.FAMILIES)]
        sim, _ = simulator(*cams, malformed=True)
        for port, request in requests.items():
            with self.subTest(port=port):
                for _ in range(20):  # the random part changes from pass to pass
                    sends = sim.handle_datagram(port, request, ("10.0.0.5", 4000))
                    *junk, real = sends
                    self.assertTrue(junk)
                    self.assertTrue(accepts[port](real[2]))
                    for address, dport, data in junk:
                        self.assertEqual((address, dport), real[:2])
                        self.assertFalse(accepts[port](data), data[:40])

    def test_garbage_never_escapes_the_handlers(self):
        rng = random.Random(7)
        cams = [camera(f, i) for i, f in enumerate(camsim.FAMILIES)]
        seeds = [V_REQUEST, b"DH\x01\x01", R6_DISCOVERY, r3_search(),
                 v_setting("02A1B2C3D400", "admin", "admin", "1.2.3.4", "255.0.0.0", "1.0.0.1",
                           "1.1.1.1", 80),
                 r6_request(0x0F02, r6_block(), r6_block()),
                 r3_command(2, "netconf set -ipaddr 1.2.3.4\r\n\r\n", "R3SIM0000001", "admin:korvo")]
        sim, log = simulator(*cams)
        for port in (camsim.V_PORT, camsim.V3_PORT, camsim.R6_PORT, camsim.R3_PORT, 1234):
            for seed in seeds:
                for _ in range(50):
                    data = bytearray(seed)
                    for _ in range(rng.randrange(1, 4)):
                        if data and rng.random() < 0.7:
                            data[rng.randrange(len(data))] = rng.randrange(256)
                        else:
                            data = data[:rng.randrange(len(data) + 1)]
                    sim.handle_datagram(port, bytes(data), ("10.0.0.5", 4000))
        self.assertEqual(events(log, "error"), [])

    def test_garbage_http_requests_get_answers(self):
        cams = [camera(f, i) for i, f in enumerate(("V", "R3", "V3"))]
        sim, log = simulator(*cams)
        targets = ["/set_network.cgi?%ZZ=%&&=&port=%FF", "/get_p2p.cgi?\x00",
                   "/cgi-bin/hi3510/param.cgi?cmd=%C3%28", "/reboot.cgi", "/nothing", "*"]
        for cam in cams:
            for target in targets:
                with self.subTest(family=cam["family"], target=target):
                    answer = sim.handle_http(cam, http_request(target, [("Authorization", "Basic %%%")]))
                    self.assertTrue(answer.startswith(b"HTTP/1.1 "))
        self.assertEqual(events(log, "error"), [])


class Configuration(unittest.TestCase):
    def test_defaults_give_distinct_cameras(self):
        cams, malformed = camsim.load_config({"cameras": [{"family": f} for f in camsim.FAMILIES * 2]})
        self.assertFalse(malformed)
        for family in camsim.FAMILIES:
            same = [c for c in cams if c["family"] == family]
            self.assertEqual(len({c["mac"] for c in same}), 2, family)
            self.assertEqual(len({c["ip"] for c in same}), 2, family)
        r3 = [c for c in cams if c["family"] == "R3"]
        self.assertEqual(len({c["device_id"] for c in r3}), 2)
        for cam in cams:  # every default camera can be put on the wire
            builder = {"V": camsim.build_v_answer, "V3": camsim.build_v3_answer,
                       "R6": camsim.build_r6_discovery_answer,
                       "R3": lambda c: camsim.build_r3_answer(c, R3_CLIENT)}[cam["family"]]
            self.assertTrue(builder(cam))

    def test_values_the_wire_cannot_carry_are_refused(self):
        for entry in ({"family": "X"}, {}, {"family": "V", "payload": 66},
                     {"family": "V", "ip": "1.2.3"}, {"family": "V", "version": [1, 2, 3]},
                     {"family": "V3", "mac": "00:11:22"}, {"family": "R6", "serial": "abc"},
                     {"family": "R3", "p2p_spelling": "getp2p"}, {"family": "R6", "port": 70000},
                     {"family": "V", "port": "eighty"}):
            with self.subTest(entry=entry):
                with self.assertRaises(camsim.ConfigError):
                    camsim.load_config({"cameras": [entry]})

    def test_unknown_fields_are_reported(self):
        sim, log = simulator(camera("V3", colour="blue"))
        self.assertEqual(events(log, "config_warning")[0]["unknown_fields"], ["colour"])


if __name__ == "__main__":
    unittest.main()
