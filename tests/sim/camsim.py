#!/usr/bin/env python3
"""Camera simulator for camfinder's end-to-end tests.

One process plays any number of cameras of the four families (V, R3, V3, R6):
it answers their UDP discovery requests, takes their setting commands and serves
their CGI pages, and writes everything it receives and does to a JSON-lines log.

    python3 tests/sim/camsim.py CONFIG.json --log LOG.jsonl [--ready READYFILE]

The wire formats are written out here from the byte tables, independently of the
program's own codecs, so that the tests compare two separate readings of them.
Message builders and parsers are plain functions (see test_camsim.py); the
socket plumbing sits at the end of the file.
"""

from __future__ import annotations

import argparse
import base64
import binascii
import fcntl
import json
import random
import re
import selectors
import signal
import socket
import struct
import sys
import threading
import time
import urllib.parse

V_PORT = 10000
V3_PORT = 8600
R6_PORT = 6801
R3_PORT = 8002
R3_GROUP = "239.255.255.250"
BROADCAST = "255.255.255.255"

# Linux values; the socket module of 3.11 does not export them.
IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)
SIOCGIFADDR = 0x8915

FAMILIES = ("V", "R3", "V3", "R6")
HTTP_FAMILIES = ("V", "R3", "V3")


# ---------------------------------------------------------------------------
# Byte and text helpers
# ---------------------------------------------------------------------------

def text_bytes(text: str) -> bytes:
    # surrogateescape keeps bytes that arrived undecodable exactly as they came.
    return text.encode("utf-8", "surrogateescape")


def fit_text(text: str, width: int) -> bytes:
    """The text as UTF-8 cut to `width` bytes, never inside a character."""
    raw = text_bytes(text)
    if len(raw) <= width:
        return raw
    cut = width
    # Step back over continuation bytes so a multi-byte character is dropped whole.
    while cut > 0 and (raw[cut] & 0xC0) == 0x80:
        cut -= 1
    return raw[:cut]


def put_text(buf: bytearray, offset: int, width: int, text: str) -> None:
    raw = fit_text(text, width)
    buf[offset:offset + len(raw)] = raw


def field_bytes(data: bytes, offset: int, width: int) -> bytes:
    """A fixed field; bytes beyond the end of a short datagram count as zero."""
    chunk = data[offset:offset + width]
    return chunk + b"\0" * (width - len(chunk))


def field_text(data: bytes, offset: int, width: int) -> str:
    chunk = field_bytes(data, offset, width)
    end = chunk.find(b"\0")
    if end >= 0:
        chunk = chunk[:end]
    return chunk.decode("utf-8", "surrogateescape")


def ip_bytes(dotted: str) -> bytes:
    """Four bytes of a dotted address; ValueError unless it has four parts 0-255."""
    parts = dotted.split(".")
    if len(parts) != 4 or not all(p.isdigit() and int(p) <= 255 for p in parts):
        raise ValueError(f"not a dotted IPv4 address: {dotted!r}")
    return bytes(int(p) for p in parts)


def ip_text(raw: bytes) -> str:
    return ".".join(str(b) for b in field_bytes(raw, 0, 4))


_HEX = re.compile(r"^[0-9a-fA-F]+$")


def mac_bytes(text: str) -> bytes:
    """Six bytes of "aa:bb:cc:dd:ee:ff" (":" or "-" separated, or 12 bare hex digits)."""
    digits = text.replace(":", "").replace("-", "")
    if len(digits) != 12 or not _HEX.match(digits):
        raise ValueError(f"not a MAC address: {text!r}")
    return bytes.fromhex(digits)


def mac_text(raw: bytes) -> str:
    return ":".join(f"{b:02x}" for b in raw)


def serial_bytes(text: str) -> bytes:
    if len(text) != 14 or not _HEX.match(text):
        raise ValueError(f"serial must be 14 hex digits: {text!r}")
    return bytes.fromhex(text)


def printable(value):
    """Log-safe copy: undecodable bytes kept by surrogateescape become U+FFFD."""
    if isinstance(value, str):
        return value.encode("utf-8", "surrogateescape").decode("utf-8", "replace")
    if isinstance(value, dict):
        return {printable(k): printable(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [printable(v) for v in value]
    return value


# ---------------------------------------------------------------------------
# Configuration
# ---------------------------------------------------------------------------

class ConfigError(Exception):
    pass


def _v_defaults(n: int) -> dict:
    return {
        "mac": f"02A1B2C3D4{n:02X}", "name": f"V camera {n}",
        "ip": f"192.168.1.{10 + n}", "mask": "255.255.255.0", "gateway": "192.168.1.1",
        "dns1": "8.8.8.8", "version": [1, 0, 2, 3, 0, 0, 0, 9], "port": 80,
        "payload": 195, "dhcp": 0, "ddns_server": "dyn.example.com",
        "ddns_user": f"vuser{n}", "user": "admin", "password": "admin",
        "uid": f"VSIM-{n:06d}-ABCDEFGH",
    }


def _r3_defaults(n: int) -> dict:
    return {
        "device_id": f"R3SIM{n:07d}", "name": f"R3 camera {n}", "model": "R3-SIM",
        "mac": f"02:00:00:03:00:{n:02X}", "ip": f"192.168.1.{10 + n}",
        "mask": "255.255.255.0", "gateway": "192.168.1.1", "port": 80,
        "version": "V5.2.1.7", "dhcp": 0, "ddns": 0, "fdns": "8.8.8.8",
        "sdns": "8.8.4.4", "ddns_enable": "0", "ddns_user": "", "ddns_passwd": "",
        "ddns_host": "", "ddns_port": 80, "user": "admin", "password": "korvo",
        "p2p_spelling": "getp2pattr", "uid": f"R3SIM-{n:06d}-ABCDE",
    }


def _v3_defaults(n: int) -> dict:
    return {
        "mac": f"02:00:00:09:00:{n:02x}", "uid": f"V3SIM-{n:06d}-ABCDE",
        "name": f"V3 camera {n}", "ip": f"192.168.1.{10 + n}",
        "mask": "255.255.255.0", "gateway": "192.168.1.1", "dns1": "8.8.8.8",
        "dns2": "8.8.4.4", "port": 80, "user": "admin", "password": "",
        "sysver": "48.53.64.90", "softver": "3.1.0.25",
        "wifi_mac": f"02:00:00:09:01:{n:02x}", "version": None, "dhcp": 0,
        "status_fails": False, "http_hang": False,
    }


def _r6_defaults(n: int) -> dict:
    return {
        "mac": f"02:00:00:06:00:{n:02x}", "serial": f"0a1b2c3d4e5f{n:02x}",
        "ip": f"192.168.1.{10 + n}", "mask": "255.255.255.0",
        "gateway": "192.168.1.1", "dns1": "8.8.8.8", "dns2": "8.8.4.4",
        "port": 80, "ddns_port": 0, "data_port": 5000, "multi_port": 6000,
        "dhcp": 1, "name": f"R6 camera {n}", "status": 0, "acc": "acc01",
        "ddns_server": "dyn.example.com", "multi_ip": "234.5.6.7",
        "resolution": 2, "ddns_interval": 60, "ddns_host": f"r6cam{n}.example.com",
        "ddns_user": f"r6user{n}", "ddns_pwd": "r6pass", "pppoe_pwd": "",
        "fmt_mac": "", "soft_version": "V2.1.0.16", "web_version": "W1.0.5",
    }


DEFAULTS = {"V": _v_defaults, "R3": _r3_defaults, "V3": _v3_defaults, "R6": _r6_defaults}

_INT_FIELDS = {"port", "payload", "dhcp", "ddns", "ddns_port", "data_port", "multi_port",
               "status", "resolution", "ddns_interval"}
_BOOL_FIELDS = {"status_fails", "http_hang"}
# Every family: answer_limit (answers before falling silent), ignore_settings (settings are
# logged and dropped, as by a camera that takes no settings from the network) and reboot_s (a
# camera applies a setting by restarting: it answers no discovery for that many seconds).
_COMMON_FIELDS = {"family", "answer_limit", "ignore_settings", "reboot_s"}


def make_camera(entry: dict, n: int) -> dict:
    """A camera's state: its family's defaults for index n, overlaid with `entry`.

    Raises ConfigError for values the wire formats cannot carry. Unknown keys are
    kept and reported in cam["_unknown"] so a typo in a test does not go unnoticed.
    """
    if not isinstance(entry, dict):
        raise ConfigError(f"camera {n}: not an object")
    family = entry.get("family")
    if family not in DEFAULTS:
        raise ConfigError(f"camera {n}: family must be one of {', '.join(FAMILIES)}")
    cam = DEFAULTS[family](n)
    unknown = sorted(k for k in entry if k not in cam and k not in _COMMON_FIELDS)
    cam.update({k: v for k, v in entry.items() if k != "answer_limit"})
    cam["family"] = family
    try:
        for key in _INT_FIELDS & cam.keys():
            cam[key] = int(cam[key])
        for key in _BOOL_FIELDS & cam.keys():
            cam[key] = bool(cam[key])
        for key, value in list(cam.items()):
            if key not in _INT_FIELDS and key not in _BOOL_FIELDS and key != "version" \
                    and not isinstance(value, (str, int, float, bool, list, type(None))):
                raise ValueError(f"{key}: unsupported value")
        limit = entry.get("answer_limit")
        cam["answer_limit"] = None if limit is None else int(limit)
        cam["ignore_settings"] = bool(entry.get("ignore_settings", False))
        cam["reboot_s"] = float(entry.get("reboot_s", 0))
        if family == "V":
            if cam["payload"] not in (65, 195):
                raise ValueError("payload must be 65 or 195")
            version = [int(x) for x in cam["version"]]
            if len(version) != 8 or not all(0 <= x <= 255 for x in version):
                raise ValueError("version must be 8 integers 0-255")
            cam["version"] = version
            for key in ("ip", "mask", "gateway", "dns1"):
                ip_bytes(cam[key])
        elif family == "V3":
            cam["mac"] = mac_text(mac_bytes(cam["mac"]))
            if cam["version"] is None:
                cam["version"] = cam["sysver"]
        elif family == "R6":
            cam["mac"] = mac_text(mac_bytes(cam["mac"]))
            serial_bytes(cam["serial"])
            if not cam["fmt_mac"]:
                cam["fmt_mac"] = cam["mac"].replace(":", "").upper()
        elif family == "R3":
            if cam["p2p_spelling"] not in ("getp2pattr", "gettp2pattr"):
                raise ValueError("p2p_spelling must be getp2pattr or gettp2pattr")
        for key in ("port", "ddns_port", "data_port", "multi_port"):
            if key in cam and not 0 <= cam[key] <= 65535:
                raise ValueError(f"{key} out of range")
    except (TypeError, ValueError) as exc:
        raise ConfigError(f"camera {n} ({family}): {exc}") from None
    cam["_index"] = n
    cam["_answered"] = 0
    cam["_silent_until"] = 0.0
    cam["_unknown"] = unknown
    cam["_endpoints"] = [(cam["ip"], cam["port"])] if family in HTTP_FAMILIES else []
    return cam


def load_config(data) -> tuple[list[dict], bool]:
    if not isinstance(data, dict):
        raise ConfigError("config must be a JSON object")
    cameras = data.get("cameras", [])
    if not isinstance(cameras, list):
        raise ConfigError('"cameras" must be a list')
    return [make_camera(c, i) for i, c in enumerate(cameras)], bool(data.get("malformed", False))


def camera_id(cam: dict) -> str:
    return cam["mac"]


def public_fields(cam: dict) -> dict:
    return {k: v for k, v in cam.items() if not k.startswith("_")}


# ---------------------------------------------------------------------------
# V family: "MO_I" messages
# ---------------------------------------------------------------------------

V_HEADER = 23
V_REQUEST = 0
V_ANSWER = 1
V_SET = 2


def v_header(code: int, payload_length: int) -> bytes:
    return b"MO_I" + struct.pack("<H", code) + b"\0" * 9 + struct.pack("<I", payload_length) + b"\0" * 4


def v_code(data: bytes) -> tuple[int, int] | None:
    """(command code, payload length) of a "MO_I" message, None for anything else."""
    if len(data) < V_HEADER or data[:4] != b"MO_I":
        return None
    return struct.unpack_from("<H", data, 4)[0], struct.unpack_from("<I", data, 15)[0]


def is_v_discovery(data: bytes) -> bool:
    return len(data) == 27 and v_code(data) == (V_REQUEST, 4)


def build_v_answer(cam: dict) -> bytes:
    payload = cam["payload"]
    buf = bytearray(V_HEADER + payload)
    buf[:V_HEADER] = v_header(V_ANSWER, payload)
    put_text(buf, 23, 13, cam["mac"])
    put_text(buf, 36, 21, cam["name"])
    buf[57:61] = ip_bytes(cam["ip"])
    buf[61:65] = ip_bytes(cam["mask"])
    buf[65:69] = ip_bytes(cam["gateway"])
    buf[69:73] = ip_bytes(cam["dns1"])
    buf[77:85] = bytes(cam["version"])
    struct.pack_into(">H", buf, 85, cam["port"])
    buf[87] = cam["dhcp"] & 0xFF
    if payload == 195:
        put_text(buf, 88, 65, cam["ddns_server"])
        put_text(buf, 153, 65, cam["ddns_user"])
    return bytes(buf)


def parse_v_setting(data: bytes) -> dict | None:
    """The fields of an 84-byte setting command, None if the datagram is not one."""
    if len(data) != 84 or v_code(data) != (V_SET, 61):
        return None
    return {
        "mac": field_text(data, 27, 13),
        "user": field_text(data, 40, 13),
        "password": field_text(data, 53, 13),
        "ip": ip_text(data[66:70]),
        "mask": ip_text(data[70:74]),
        "gateway": ip_text(data[74:78]),
        "dns1": ip_text(data[78:82]),
        "port": struct.unpack_from(">H", data, 82)[0],
    }


def v_credentials_match(cam: dict, user: str, password: str) -> bool:
    # The command's fields hold 13 bytes; a longer stored value can only match cut.
    return (text_bytes(user) == fit_text(cam["user"], 13)
            and text_bytes(password) == fit_text(cam["password"], 13))


def v_p2p_page(cam: dict) -> str:
    return f'P2PUID= "{cam["uid"]}";\r\n'


# ---------------------------------------------------------------------------
# V3 family: 4-byte request, 279-byte record, CGI pages
# ---------------------------------------------------------------------------

V3_REQUEST = b"\x44\x48\x01\x01"
V3_RECORD = 279


def build_v3_answer(cam: dict) -> bytes:
    buf = bytearray(V3_RECORD)
    buf[0:4] = b"\x44\x48\x02\x01"
    put_text(buf, 4, 16, cam["ip"])
    put_text(buf, 20, 16, cam["mask"])
    put_text(buf, 36, 16, cam["gateway"])
    put_text(buf, 52, 16, cam["dns1"])
    put_text(buf, 68, 16, cam["dns2"])
    buf[84:90] = mac_bytes(cam["mac"])
    struct.pack_into("<H", buf, 90, cam["port"])
    put_text(buf, 92, 32, cam["uid"])
    put_text(buf, 124, 32, cam["name"])
    put_text(buf, 156, 16, cam["sysver"])
    put_text(buf, 172, 16, cam["softver"])
    put_text(buf, 188, 33, cam["user"])
    put_text(buf, 221, 33, cam["password"])
    return bytes(buf)


def v3_uid_page(cam: dict) -> str:
    return f'var result="0";\r\nvar uid="{cam["uid"]}";\r\nvar p2p_enable="1";\r\n'


def v3_status_page(cam: dict) -> str:
    if cam["status_fails"]:
        return 'var result="Failed";\r\n'
    return (f'var alias="{cam["name"]}";\r\n'
            f'var deviceid="{cam["uid"]}";\r\n'
            f'var sys_ver="{cam["version"]}";\r\n'
            f'var app_version="{cam["softver"]}";\r\n'
            f'var wifimac="{cam["wifi_mac"]}";\r\n'
            f'var mac="{cam["mac"]}";\r\n')


def query_values(query: str) -> dict:
    """Decoded query pairs; the first of repeated keys wins."""
    values: dict = {}
    for key, value in urllib.parse.parse_qsl(query, keep_blank_values=True,
                                             errors="surrogateescape"):
        values.setdefault(key, value)
    return values


def parse_v3_set_network(values: dict) -> dict:
    """Camera fields from a set_network.cgi query; ValueError on a missing or bad value."""
    fields = {}
    for name, key in (("ipaddr", "ip"), ("mask", "mask"), ("gateway", "gateway"),
                      ("dns1", "dns1"), ("dns2", "dns2")):
        if name in values:
            fields[key] = values[name]
    for name in ("ipaddr", "mask", "gateway", "port"):
        if name not in values:
            raise ValueError(f"missing {name}")
    port = values["port"]
    if not port.isdigit() or not 0 < int(port) <= 65535:
        raise ValueError(f"bad port {port!r}")
    fields["port"] = int(port)
    if "dhcp" in values:
        if not values["dhcp"].isdigit():
            raise ValueError(f"bad dhcp {values['dhcp']!r}")
        fields["dhcp"] = int(values["dhcp"])
    return fields


# ---------------------------------------------------------------------------
# R6 family: header, 128-byte network block, 344-byte extra block
# ---------------------------------------------------------------------------

R6_DISCOVER = 0x0F01
R6_MODIFY = 0x0F02
R6_EXTRA = 0x0F0F
R6_SOFT_VERSION = 0x0F12
R6_WEB_VERSION = 0x0F13
R6_ANSWER_BIT = 0x8000
R6_BLOCK = 128
R6_EXTRA_BLOCK = 344


def r6_header(code: int, payload_length: int) -> bytes:
    return struct.pack("<BBHHH", 0x10, 0x10, code, 0, payload_length)


def r6_code(data: bytes) -> tuple[int, int] | None:
    """(command code, payload length) of an R6 message, None if the header is wrong."""
    if len(data) < 8 or data[0] != 0x10 or data[1] != 0x10:
        return None
    _, _, code, _, length = struct.unpack_from("<BBHHH", data, 0)
    return code, length


def build_r6_block(cam: dict) -> bytes:
    buf = bytearray(R6_BLOCK)
    put_text(buf, 0, 16, cam["ip"])
    put_text(buf, 16, 16, cam["mask"])
    put_text(buf, 32, 16, cam["gateway"])
    put_text(buf, 48, 16, cam["dns1"])
    put_text(buf, 64, 16, cam["dns2"])
    struct.pack_into("<HHHH", buf, 80, cam["port"], cam["ddns_port"] & 0xFFFF,
                     cam["data_port"], cam["multi_port"])
    buf[88:94] = mac_bytes(cam["mac"])
    buf[96:103] = serial_bytes(cam["serial"])
    buf[103] = cam["dhcp"] & 0xFF
    put_text(buf, 104, 24, cam["name"])
    return bytes(buf)


def parse_r6_block(data: bytes, offset: int) -> dict:
    block = field_bytes(data, offset, R6_BLOCK)
    port, ddns_port, data_port, multi_port = struct.unpack_from("<HHHH", block, 80)
    return {
        "ip": field_text(block, 0, 16), "mask": field_text(block, 16, 16),
        "gateway": field_text(block, 32, 16), "dns1": field_text(block, 48, 16),
        "dns2": field_text(block, 64, 16), "port": port, "ddns_port": ddns_port,
        "data_port": data_port, "multi_port": multi_port,
        "mac": mac_text(block[88:94]), "serial": block[96:103].hex(),
        "dhcp": block[103], "name": field_text(block, 104, 24),
    }


def build_r6_extra(cam: dict) -> bytes:
    buf = bytearray(R6_EXTRA_BLOCK)
    put_text(buf, 0, 6, cam["acc"])
    put_text(buf, 6, 30, cam["ddns_server"])
    put_text(buf, 36, 32, cam["multi_ip"])
    struct.pack_into("<HH", buf, 68, cam["resolution"] & 0xFFFF, cam["ddns_interval"] & 0xFFFF)
    put_text(buf, 72, 64, cam["ddns_host"])
    put_text(buf, 136, 64, cam["ddns_user"])
    put_text(buf, 200, 64, cam["ddns_pwd"])
    put_text(buf, 264, 32, cam["pppoe_pwd"])
    put_text(buf, 296, 32, cam["fmt_mac"])
    return bytes(buf)


def build_r6_discovery_answer(cam: dict) -> bytes:
    return (r6_header(R6_DISCOVER | R6_ANSWER_BIT, 132) + struct.pack("<HH", cam["status"] & 0xFFFF, 0)
            + build_r6_block(cam))


def build_r6_extra_answer(cam: dict) -> bytes:
    return r6_header(R6_EXTRA | R6_ANSWER_BIT, 472) + build_r6_block(cam) + build_r6_extra(cam)


def build_r6_version_answer(cam: dict, code: int) -> bytes:
    text = cam["soft_version"] if code == R6_SOFT_VERSION else cam["web_version"]
    version = bytearray(16)
    put_text(version, 0, 16, text)
    return r6_header(code | R6_ANSWER_BIT, 144) + build_r6_block(cam) + bytes(version)


R6_REQUEST_SIZES = {R6_DISCOVER: (8, 0), R6_EXTRA: (136, 128), R6_SOFT_VERSION: (136, 128),
                    R6_WEB_VERSION: (136, 128), R6_MODIFY: (264, 256)}


def classify_r6(data: bytes) -> tuple[int | None, str]:
    """(request code, "") for a well-formed request, (None, reason) otherwise."""
    header = r6_code(data)
    if header is None:
        return None, "not an R6 message"
    code, length = header
    if code & R6_ANSWER_BIT:
        return None, "answer code"
    if code not in R6_REQUEST_SIZES:
        return None, f"unknown code 0x{code:04x}"
    if (len(data), length) != R6_REQUEST_SIZES[code]:
        return None, f"code 0x{code:04x} with size {len(data)}, payload length {length}"
    return code, ""


# ---------------------------------------------------------------------------
# R3 family: "HDS/1.0" text messages
# ---------------------------------------------------------------------------

def parse_hds(text: str) -> tuple[str, dict, str]:
    """First line, header values by name (first wins) and the text after the empty line."""
    head, sep, body = text.partition("\r\n\r\n")
    lines = head.split("\r\n")
    headers: dict = {}
    for line in lines[1:]:
        name, colon, value = line.partition(":")
        if colon:
            # Values stay as sent: the echoed Client-ID and the credentials are compared exactly.
            headers.setdefault(name, value)
    return lines[0], headers, body if sep else ""


R3_ITEMS = (("Device-ID", "device_id"), ("Device-Name", "name"), ("Device-Model", "model"),
            ("MAC", "mac"), ("IP", "ip"), ("MASK", "mask"), ("Gateway", "gateway"),
            ("Http-Port", "port"), ("Software-Version", "version"), ("Dhcp", "dhcp"),
            ("Ddns", "ddns"), ("Fdns", "fdns"), ("Sdns", "sdns"),
            ("DDNS-Enable", "ddns_enable"), ("DDNS-User", "ddns_user"),
            ("DDNS-Passwd", "ddns_passwd"), ("DDNS-Host", "ddns_host"),
            ("DDNS-Port", "ddns_port"))


def build_r3_answer(cam: dict, client_id: str) -> bytes:
    body = "".join(f"{key}={cam[field]}\r\n" for key, field in R3_ITEMS)
    head = (f"HDS/1.0 200 OK\r\nCSeq:1\r\nClient-ID:{client_id}\r\n"
            f"Accept-Type:text/HDP\r\nContent-Length:{len(body)}\r\n\r\n")
    return text_bytes(head + body)


def r3_options(text: str, names: tuple[str, ...]) -> dict:
    """Values of "-name value" options; a value runs to the next known option."""
    pattern = re.compile(r"(?:^| )-(" + "|".join(names) + r")(?= |$)")
    marks = list(pattern.finditer(text))
    values = {}
    for i, mark in enumerate(marks):
        end = marks[i + 1].start() if i + 1 < len(marks) else len(text)
        value = text[mark.end():end]
        values.setdefault(mark.group(1), value[1:] if value.startswith(" ") else value)
    missing = [n for n in names if n not in values]
    if missing:
        raise ValueError("missing option " + ", ".join("-" + n for n in missing))
    return values


def _r3_int(value: str, what: str) -> int:
    if not value.isdigit():
        raise ValueError(f"{what} is not a number: {value!r}")
    return int(value)


R3_COMMANDS = {2: "netconf", 3: "httpport", 4: "dnameset", 5: "ddnsset"}


def parse_r3_command(text: str) -> dict:
    """A "CMD * HDS/1.0" command: headers, the counted body and the camera fields it sets.

    Raises ValueError when it is not a command this camera family knows.
    """
    first, headers, rest = parse_hds(text)
    if first != "CMD * HDS/1.0":
        raise ValueError("not a command")
    cseq_text = headers.get("CSeq", "")
    if not cseq_text.isdigit() or int(cseq_text) not in R3_COMMANDS:
        raise ValueError(f"unknown CSeq {cseq_text!r}")
    cseq = int(cseq_text)
    auth = headers.get("Authorization", "")
    if not auth.startswith("Basic "):
        raise ValueError("no Basic authorization")
    # The device-name body ends with "." and then an uncounted "\r\n\r\n"; the others
    # count their closing "\r\n\r\n".
    counted = rest[:-4] if cseq == 4 and rest.endswith("\r\n\r\n") else rest
    declared = headers.get("Content-Length", "")
    command = {
        "cseq": cseq, "command": R3_COMMANDS[cseq], "client_id": headers.get("Client-ID", ""),
        "device_id": headers.get("Device-ID", ""), "authorization": auth[len("Basic "):],
        "content_length": declared,
        "counted_chars": len(counted), "counted_bytes": len(text_bytes(counted)),
        "content_length_ok": declared.isdigit() and int(declared) == len(counted),
    }
    body = rest.rstrip("\r\n")
    word = R3_COMMANDS[cseq] + " set "
    if not body.startswith(word):
        raise ValueError(f"CSeq {cseq} body does not start with {word!r}")
    args = body[len(word) - 1:]
    if cseq == 2:
        opts = r3_options(args, ("ipaddr", "netmask", "gateway", "dhcp", "fdnsip",
                                 "sdnsip", "dnsstat", "hwaddr"))
        if opts["dhcp"] not in ("on", "off"):
            raise ValueError(f"dhcp must be on or off: {opts['dhcp']!r}")
        fields = {"ip": opts["ipaddr"], "mask": opts["netmask"], "gateway": opts["gateway"],
                  "dhcp": 1 if opts["dhcp"] == "on" else 0, "fdns": opts["fdnsip"],
                  "sdns": opts["sdnsip"], "ddns": _r3_int(opts["dnsstat"], "dnsstat"),
                  "mac": opts["hwaddr"]}
    elif cseq == 3:
        port = _r3_int(r3_options(args, ("httpport",))["httpport"], "httpport")
        if not 0 < port <= 65535:
            raise ValueError(f"httpport out of range: {port}")
        fields = {"port": port}
    elif cseq == 4:
        if not args.startswith(" -name ") or not body.endswith("."):
            raise ValueError("name body must be '-name NAME.'")
        fields = {"name": body[len(word) + len("-name "):-1]}
    else:
        opts = r3_options(args, ("fenable", "fport", "fuser", "fpasswd", "fhost"))
        if opts["fenable"] not in ("on", "off"):
            raise ValueError(f"fenable must be on or off: {opts['fenable']!r}")
        fields = {"ddns_enable": "1" if opts["fenable"] == "on" else "0",
                  "ddns_port": _r3_int(opts["fport"], "fport"), "ddns_user": opts["fuser"],
                  "ddns_passwd": opts["fpasswd"], "ddns_host": opts["fhost"]}
    command["fields"] = fields
    return command


def r3_expected_authorization(cam: dict, command: dict) -> str:
    # The DDNS command authenticates with the new DDNS account it carries.
    if command["cseq"] == 5:
        return f'{command["fields"]["ddns_user"]}:{command["fields"]["ddns_passwd"]}'
    return f'{cam["user"]}:{cam["password"]}'


# ---------------------------------------------------------------------------
# HTTP
# ---------------------------------------------------------------------------

HTTP_REASONS = {200: "OK", 400: "Bad Request", 401: "Unauthorized", 404: "Not Found",
                501: "Not Implemented"}
R3_ANSWER_LINES = 31


class HttpRequest:
    def __init__(self, method: str, target: str, version: str, headers: list):
        self.method, self.target, self.version, self.headers = method, target, version, headers
        self.path, _, self.query = target.partition("?")

    @property
    def request_line(self) -> str:
        return f"{self.method} {self.target} {self.version}"

    def header(self, name: str) -> str | None:
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return None

    def keep_alive(self) -> bool:
        conn = (self.header("Connection") or "").lower()
        if self.version == "HTTP/1.1":
            return conn != "close"
        return conn == "keep-alive"


def parse_http_head(head: bytes) -> HttpRequest:
    """The request line and headers (without the final empty line); ValueError if malformed."""
    lines = head.decode("latin-1").split("\r\n")
    parts = lines[0].split(" ")
    if len(parts) != 3 or not parts[2].startswith("HTTP/"):
        raise ValueError(f"bad request line {lines[0]!r}")
    headers = []
    for line in lines[1:]:
        name, colon, value = line.partition(":")
        if not colon or not name or name != name.strip():
            raise ValueError(f"bad header line {line!r}")
        headers.append([name, value.strip()])
    return HttpRequest(parts[0], parts[1], parts[2], headers)


def http_response(status: int, body: str, keep_alive: bool,
                  content_type: str = "text/plain") -> bytes:
    raw = text_bytes(body)
    head = (f"HTTP/1.1 {status} {HTTP_REASONS.get(status, 'Error')}\r\n"
            f"Server: camsim\r\nContent-Type: {content_type}\r\n"
            f"Content-Length: {len(raw)}\r\n"
            f"Connection: {'keep-alive' if keep_alive else 'close'}\r\n\r\n")
    return head.encode("latin-1") + raw


def r3_cgi_response(status: int, body_lines: list[str], keep_alive: bool) -> bytes:
    """An answer of exactly 31 CR LF lines, status line and empty line included.

    The program reads an R3 answer as a fixed number of lines on a kept-alive
    connection; an answer of that size lets both that and a Content-Length reader
    finish without waiting for the connection to close.
    """
    fixed = ["Server: camsim", "Content-Type: text/html", "Cache-Control: no-cache",
             None, f"Connection: {'keep-alive' if keep_alive else 'close'}"]
    pad = R3_ANSWER_LINES - (1 + len(fixed) + 1 + len(body_lines))
    lines = list(body_lines) + ["//"] * max(pad, 0)
    body = "".join(line + "\r\n" for line in lines)
    fixed[3] = f"Content-Length: {len(text_bytes(body))}"
    head = f"HTTP/1.1 {status} {HTTP_REASONS[status]}\r\n" + "".join(h + "\r\n" for h in fixed) + "\r\n"
    return head.encode("latin-1") + text_bytes(body)


def basic_credentials(header: str | None) -> str | None:
    """"user:password" from an "Authorization: Basic ..." value, None if absent or bad."""
    if not header or not header.startswith("Basic "):
        return None
    token = "".join(header[len("Basic "):].split())
    try:
        return base64.b64decode(token, validate=True).decode("utf-8", "surrogateescape")
    except (binascii.Error, ValueError):
        return None


# ---------------------------------------------------------------------------
# Malformed traffic
# ---------------------------------------------------------------------------

_REQUEST_OR_ANSWER_CODES = set(R6_REQUEST_SIZES) | {c | R6_ANSWER_BIT for c in R6_REQUEST_SIZES}


def _random_junk(rng: random.Random, size: int) -> bytes:
    while True:
        data = bytes(rng.randrange(256) for _ in range(size))
        # Never something any family could take for a real message.
        if b"MO_I" in data or b"HDS" in data or data[:4] == V3_REQUEST:
            continue
        if len(data) >= 4 and struct.unpack_from("<H", data, 2)[0] in _REQUEST_OR_ANSWER_CODES:
            continue
        return data


def junk_for(family: str, rng: random.Random, client_id: str = "") -> list[bytes]:
    """Datagrams a careful receiver of `family` answers must ignore.

    They go to the same destination as the real answers, just before them.
    """
    if family == "V":
        bad_length = bytearray(V_HEADER + 66)
        bad_length[:V_HEADER] = v_header(V_ANSWER, 66)
        bad_length[23:36] = b"02FFFFFFFF66\0"
        return [bytes(bad_length),
                v_header(V_ANSWER, 65)[:10],      # cut inside the header
                v_header(V_ANSWER, 0),            # header, no payload
                b"MO_I",
                _random_junk(rng, 57)]
    if family == "V3":
        # Anything longer than 6 bytes would be read as a record.
        return [b"\x44\x48\x01", b"\x44\x48\x02\x01\x00\x00", b"", _random_junk(rng, 3)]
    if family == "R6":
        fake = {**_r6_defaults(0), "mac": "ee:ee:ee:ee:ee:ee", "serial": "eeeeeeeeeeeeee",
                "name": "junk", "status": 1}
        status_one = build_r6_discovery_answer(fake)
        unknown = bytearray(status_one)
        unknown[:8] = r6_header(0x8F7F, 132)
        unknown[8:10] = b"\0\0"
        no_payload = bytearray(unknown)
        no_payload[:8] = r6_header(R6_DISCOVER | R6_ANSWER_BIT, 0)
        return [status_one[:5], bytes(unknown), status_one, bytes(no_payload),
                build_r6_extra_answer(fake), _random_junk(rng, 140)]
    if family == "R3":
        fake = {**_r3_defaults(0), "device_id": "JUNK0000000", "mac": "EE:EE:EE:EE:EE:EE",
                "name": "junk"}
        other = "00000000-0000-0000-0000-000000000000"
        if other == client_id:
            other = "ffffffff-ffff-ffff-ffff-ffffffffffff"
        refused = build_r3_answer(fake, client_id).replace(b"200 OK", b"401 Unauthorized", 1)
        return [build_r3_answer(fake, other), refused, _random_junk(rng, 64)]
    return []


# ---------------------------------------------------------------------------
# The simulator: state and message handling, free of sockets
# ---------------------------------------------------------------------------

class Log:
    """JSON lines, each flushed as written; safe to call from any thread."""

    def __init__(self, stream):
        self._stream = stream
        self._lock = threading.Lock()

    def write(self, record: dict) -> None:
        line = json.dumps(printable({"t": time.time(), **record}))
        with self._lock:
            if self._stream is not None:
                self._stream.write(line + "\n")
                self._stream.flush()


class Simulator:
    """Cameras' state and their reactions to datagrams and HTTP requests.

    handle_datagram() returns the datagrams to send instead of sending them, so the
    behaviour is testable without sockets. One lock guards the cameras, as the
    HTTP threads change them too.
    """

    def __init__(self, cameras: list[dict], malformed: bool = False, log: Log | None = None,
                 seed: int = 0):
        self.cameras = cameras
        self.malformed = malformed
        self.log = log or Log(None)
        self.lock = threading.RLock()
        self.rng = random.Random(seed)
        self.on_new_http_port = None  # set by the HTTP server to follow port changes
        for cam in cameras:
            if cam["_unknown"]:
                self.log.write({"event": "config_warning", "family": cam["family"],
                                "mac": camera_id(cam), "unknown_fields": cam["_unknown"]})

    def of_family(self, family: str) -> list[dict]:
        return [c for c in self.cameras if c["family"] == family]

    def _event(self, event: str, cam: dict | None, **extra) -> None:
        record = {"event": event}
        if cam is not None:
            record.update(family=cam["family"], mac=camera_id(cam))
        record.update(extra)
        self.log.write(record)

    def _ignored(self, port: int, reason: str) -> list:
        self.log.write({"event": "ignored", "port": port, "reason": reason})
        return []

    def _take_turn(self, cam: dict) -> bool:
        """Counts a discovery request; False once the camera's answer_limit is used up."""
        cam["_answered"] += 1
        if time.monotonic() < cam["_silent_until"]:
            self._event("rebooting", cam)
            return False
        limit = cam["answer_limit"]
        if limit is not None and cam["_answered"] > limit:
            self._event("silent", cam, requests=cam["_answered"], answer_limit=limit)
            return False
        return True

    def _apply(self, cam: dict, fields: dict, **extra) -> None:
        if cam["ignore_settings"]:
            self._event("ignored-setting", cam, fields=fields, **extra)
            return
        if cam["reboot_s"] > 0:
            cam["_silent_until"] = time.monotonic() + cam["reboot_s"]
        old_endpoint = (cam["ip"], cam["port"])
        for key, value in fields.items():
            if key in cam:
                cam[key] = value
        if cam["family"] in HTTP_FAMILIES:
            endpoint = (cam["ip"], cam["port"])
            if endpoint != old_endpoint and endpoint not in cam["_endpoints"]:
                # Old addresses keep answering: the program reboots a V3 camera
                # at the address it had before the change.
                cam["_endpoints"].append(endpoint)
            if cam["port"] != old_endpoint[1] and self.on_new_http_port:
                self.on_new_http_port(cam["port"])
        self._event("applied", cam, fields=fields, **extra)

    # -- UDP ---------------------------------------------------------------

    def handle_datagram(self, port: int, data: bytes, src: tuple[str, int]) -> list:
        """Reaction to one datagram on local `port`: a list of (address, port, bytes)."""
        try:
            with self.lock:
                if port == V_PORT:
                    return self._on_v(data, src)
                if port == V3_PORT:
                    return self._on_v3(data, src)
                if port == R6_PORT:
                    return self._on_r6(data, src)
                if port == R3_PORT:
                    return self._on_r3(data, src)
                return self._ignored(port, "no family on this port")
        except Exception as exc:  # a bad datagram must never stop the cameras
            self.log.write({"event": "error", "port": port, "error": f"{type(exc).__name__}: {exc}"})
            return []

    def _answers(self, family: str, dst: tuple[str, int], build, client_id: str = "") -> list:
        out = []
        if self.malformed:
            out += [(dst[0], dst[1], j) for j in junk_for(family, self.rng, client_id)]
        for cam in self.of_family(family):
            if self._take_turn(cam):
                out.append((dst[0], dst[1], build(cam)))
        return out

    def _on_v(self, data: bytes, src) -> list:
        if is_v_discovery(data):
            return self._answers("V", (BROADCAST, src[1]), build_v_answer)
        command = parse_v_setting(data)
        if command is None:
            header = v_code(data)
            return self._ignored(V_PORT, "not a V request" if header is None
                                 else f"code {header[0]}, payload length {header[1]}, size {len(data)}")
        targets = [c for c in self.of_family("V") if text_bytes(c["mac"]) == text_bytes(command["mac"])]
        if not targets:
            return self._ignored(V_PORT, f"setting for unknown MAC {command['mac']!r}")
        fields = {k: command[k] for k in ("ip", "mask", "gateway", "dns1", "port")}
        for cam in targets:
            if v_credentials_match(cam, command["user"], command["password"]):
                self._apply(cam, fields, via="udp", user=command["user"],
                            password=command["password"], credentials_ok=True)
            else:
                self._event("rejected", cam, via="udp", reason="credentials", fields=fields,
                            user=command["user"], password=command["password"],
                            credentials_ok=False)
        return []

    def _on_v3(self, data: bytes, src) -> list:
        if data != V3_REQUEST:
            return self._ignored(V3_PORT, f"not the V3 request ({len(data)} bytes)")
        return self._answers("V3", (BROADCAST, src[1]), build_v3_answer)

    def _on_r6(self, data: bytes, src) -> list:
        code, reason = classify_r6(data)
        if code is None:
            return self._ignored(R6_PORT, reason)
        if code == R6_DISCOVER:
            return self._answers("R6", (BROADCAST, src[1]), build_r6_discovery_answer)
        block = parse_r6_block(data, 8)
        targets = [c for c in self.of_family("R6") if c["mac"] == block["mac"]]
        if not targets:
            return self._ignored(R6_PORT, f"code 0x{code:04x} for unknown MAC {block['mac']}")
        out = []
        for cam in targets:
            if code == R6_EXTRA:
                out.append((BROADCAST, src[1], build_r6_extra_answer(cam)))
            elif code in (R6_SOFT_VERSION, R6_WEB_VERSION):
                out.append((BROADCAST, src[1], build_r6_version_answer(cam, code)))
            else:
                new = parse_r6_block(data, 136)
                fields = {k: new[k] for k in ("ip", "mask", "gateway", "dns1", "dns2", "port",
                                              "ddns_port", "data_port", "multi_port", "dhcp",
                                              "name")}
                self._apply(cam, fields, via="udp", new_block_mac=new["mac"],
                            new_block_serial=new["serial"])
        return out

    def _on_r3(self, data: bytes, src) -> list:
        text = data.decode("utf-8", "surrogateescape")
        if text.startswith("SEARCH "):
            first, headers, _ = parse_hds(text)
            client_id = headers.get("Client-ID")
            if first != "SEARCH * HDS/1.0" or not client_id:
                return self._ignored(R3_PORT, "search without 'SEARCH * HDS/1.0' or Client-ID")
            return self._answers("R3", (R3_GROUP, R3_PORT),
                                 lambda cam: build_r3_answer(cam, client_id), client_id)
        if not text.startswith("CMD "):
            return self._ignored(R3_PORT, "neither SEARCH nor CMD")
        try:
            command = parse_r3_command(text)
        except ValueError as exc:
            return self._ignored(R3_PORT, f"bad command: {exc}")
        targets = [c for c in self.of_family("R3") if c["device_id"] == command["device_id"]]
        if not targets:
            return self._ignored(R3_PORT, f"command for unknown Device-ID {command['device_id']!r}")
        info = {k: command[k] for k in ("cseq", "command", "authorization", "content_length",
                                        "counted_chars", "counted_bytes", "content_length_ok")}
        for cam in targets:
            if command["authorization"] == r3_expected_authorization(cam, command):
                self._apply(cam, command["fields"], via="udp", device_id=cam["device_id"],
                            credentials_ok=True, **info)
            else:
                self._event("rejected", cam, via="udp", reason="credentials",
                            device_id=cam["device_id"], fields=command["fields"],
                            credentials_ok=False, **info)
        return []

    # -- HTTP --------------------------------------------------------------

    def http_camera(self, local_ip: str, local_port: int) -> dict | None:
        """The camera serving ip:port; with no exact match, the only one on that port."""
        with self.lock:
            serving = [c for c in self.cameras if c["family"] in HTTP_FAMILIES]
            exact = [c for c in serving if (local_ip, local_port) in c["_endpoints"]]
            if exact:
                return exact[-1]
            on_port = [c for c in serving if any(p == local_port for _, p in c["_endpoints"])]
            return on_port[0] if len(on_port) == 1 else None

    def http_ports(self) -> set[int]:
        with self.lock:
            return {p for c in self.cameras for _, p in c["_endpoints"]}

    def handle_http(self, cam: dict | None, request: HttpRequest) -> bytes | None:
        """The answer to one request, None for a camera that never answers."""
        keep = request.keep_alive()
        if cam is None:
            return http_response(404, "no camera here\r\n", keep)
        with self.lock:
            if cam["family"] == "V3" and cam["http_hang"]:
                return None
            if request.method != "GET":
                return http_response(501, "GET only\r\n", keep)
            try:
                if cam["family"] == "V3":
                    return self._v3_page(cam, request, keep)
                if cam["family"] == "R3":
                    return self._r3_page(cam, request, keep)
                if request.path == "/get_p2p.cgi":
                    return http_response(200, v_p2p_page(cam), keep)
            except Exception as exc:  # a bad request must never stop the cameras
                self.log.write({"event": "error", "camera": camera_id(cam),
                                "error": f"{type(exc).__name__}: {exc}"})
                return http_response(400, "bad request\r\n", False)
            return http_response(404, "not found\r\n", keep)

    def _v3_page(self, cam: dict, request: HttpRequest, keep: bool) -> bytes:
        values = query_values(request.query)
        if request.path == "/set_network.cgi":
            user, password = values.get("loginuse"), values.get("loginpas")
            try:
                fields = parse_v3_set_network(values)
            except ValueError as exc:
                self._event("rejected", cam, via="http", reason=str(exc), query=values)
                return http_response(200, "error\r\n", keep)
            if (user, password) != (cam["user"], cam["password"]):
                self._event("rejected", cam, via="http", reason="credentials", fields=fields,
                            user=user, password=password, credentials_ok=False)
                return http_response(200, "error\r\n", keep)
            self._apply(cam, fields, via="http", user=user, password=password, credentials_ok=True)
            return http_response(200, "ok\r\n", keep)
        if request.path == "/reboot.cgi":
            user, password = values.get("user"), values.get("pwd")
            self._event("reboot", cam, user=user, password=password,
                        credentials_ok=(user, password) == (cam["user"], cam["password"]))
            return http_response(200, "ok\r\n", keep)
        if request.path == "/gettutkinfo.cgi":
            return http_response(200, v3_uid_page(cam), keep)
        if request.path == "/get_status.cgi":
            return http_response(200, v3_status_page(cam), keep)
        return http_response(404, "not found\r\n", keep)

    def _r3_page(self, cam: dict, request: HttpRequest, keep: bool) -> bytes:
        if request.path != "/cgi-bin/hi3510/param.cgi":
            return http_response(404, "not found\r\n", keep)
        given = basic_credentials(request.header("Authorization"))
        if given != f'{cam["user"]}:{cam["password"]}':
            self._event("rejected", cam, via="http", reason="credentials", credentials=given)
            return r3_cgi_response(401, ["401 Unauthorized"], keep)
        cmd = query_values(request.query).get("cmd")
        if cmd != cam["p2p_spelling"]:
            return r3_cgi_response(404, [f'[Error] unknown cmd "{cmd}"'], keep)
        return r3_cgi_response(200, ['var p2p_enable="1";', f'var p2p_uid="{cam["uid"]}";',
                                     'var p2p_server="0";'], keep)


# ---------------------------------------------------------------------------
# Sockets
# ---------------------------------------------------------------------------

def interface_addresses() -> list[tuple[int, str, str]]:
    """(index, name, IPv4 address) of every interface that has one."""
    result = []
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        for index, name in socket.if_nameindex():
            try:
                req = struct.pack("256s", name.encode()[:15])
                answer = fcntl.ioctl(probe.fileno(), SIOCGIFADDR, req)
            except OSError:
                continue
            result.append((index, name, socket.inet_ntoa(answer[20:24])))
    finally:
        probe.close()
    return result


def udp_socket(port: int) -> socket.socket:
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    # Learn the interface each request arrived on, to answer through the same one:
    # a limited broadcast would otherwise need a route, which a camera's segment
    # may not have.
    sock.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
    sock.bind(("0.0.0.0", port))
    sock.setblocking(False)
    return sock


def join_group_everywhere(sock: socket.socket, log: Log) -> None:
    group = socket.inet_aton(R3_GROUP)
    joined = 0
    for index, name, address in interface_addresses():
        mreqn = group + socket.inet_aton(address) + struct.pack("=i", index)
        try:
            sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreqn)
            joined += 1
            log.write({"event": "joined", "group": R3_GROUP, "interface": name, "address": address})
        except OSError as exc:
            log.write({"event": "join_failed", "interface": name, "address": address,
                       "error": str(exc)})
    if not joined:
        sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                        group + socket.inet_aton("0.0.0.0"))
        log.write({"event": "joined", "group": R3_GROUP, "interface": "default"})
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)


def receive(sock: socket.socket):
    """(data, source, ifindex, destination address) of one datagram."""
    data, ancillary, _, src = sock.recvmsg(65535, socket.CMSG_SPACE(12))
    ifindex, dst = 0, ""
    for level, kind, value in ancillary:
        if level == socket.IPPROTO_IP and kind == IP_PKTINFO and len(value) >= 12:
            ifindex = struct.unpack_from("=i", value, 0)[0]
            dst = socket.inet_ntoa(value[8:12])
    return data, src, ifindex, dst


def send(sock: socket.socket, address: str, port: int, data: bytes, ifindex: int, log: Log) -> None:
    try:
        if ifindex:
            info = struct.pack("=i4s4s", ifindex, b"\0" * 4, b"\0" * 4)
            try:
                sock.sendmsg([data], [(socket.IPPROTO_IP, IP_PKTINFO, info)], 0, (address, port))
                return
            except OSError:
                pass
        sock.sendto(data, (address, port))
    except OSError as exc:
        log.write({"event": "send_failed", "dst": f"{address}:{port}", "error": str(exc)})


class HttpServer:
    """One listener per port on 0.0.0.0; a connection is served by the camera whose
    address it reached, so cameras on different addresses can share a port."""

    HEAD_LIMIT = 16384
    IDLE_SECONDS = 60

    def __init__(self, sim: Simulator, log: Log, stop: threading.Event):
        self.sim, self.log, self.stop = sim, log, stop
        self.listeners: dict[int, socket.socket] = {}
        self.lock = threading.Lock()

    def listen(self, port: int) -> None:
        with self.lock:
            if port in self.listeners:
                return
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            sock.bind(("0.0.0.0", port))
            sock.listen(16)
            sock.settimeout(0.5)
            self.listeners[port] = sock
        threading.Thread(target=self._accept_loop, args=(sock,), daemon=True).start()

    def follow_port(self, port: int) -> None:
        try:
            self.listen(port)
        except OSError as exc:
            self.log.write({"event": "listen_failed", "port": port, "error": str(exc)})

    def _accept_loop(self, sock: socket.socket) -> None:
        while not self.stop.is_set():
            try:
                conn, peer = sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn, peer), daemon=True).start()

    def _read_head(self, conn: socket.socket, buffer: bytearray) -> bytes | None:
        idle = 0.0
        while b"\r\n\r\n" not in buffer:
            if len(buffer) > self.HEAD_LIMIT or self.stop.is_set() or idle >= self.IDLE_SECONDS:
                return None
            try:
                chunk = conn.recv(4096)
            except socket.timeout:
                idle += conn.gettimeout()
                continue
            if not chunk:
                return None
            idle = 0.0
            buffer += chunk
        head, _, rest = bytes(buffer).partition(b"\r\n\r\n")
        buffer[:] = rest
        return head

    def _serve(self, conn: socket.socket, peer) -> None:
        conn.settimeout(0.5)
        local_ip, local_port = conn.getsockname()[:2]
        buffer = bytearray()
        try:
            while not self.stop.is_set():
                head = self._read_head(conn, buffer)
                if head is None:
                    return
                cam = self.sim.http_camera(local_ip, local_port)
                record = {"proto": "http", "camera": camera_id(cam) if cam else None,
                          "family": cam["family"] if cam else None,
                          "local": f"{local_ip}:{local_port}", "src": f"{peer[0]}:{peer[1]}"}
                try:
                    request = parse_http_head(head)
                except ValueError as exc:
                    lines = head.decode("latin-1").split("\r\n")
                    self.log.write({**record, "request_line": lines[0],
                                    "headers": [line.split(":", 1) for line in lines[1:]],
                                    "error": str(exc)})
                    conn.sendall(http_response(400, "bad request\r\n", False))
                    return
                self.log.write({**record, "request_line": request.request_line,
                                "headers": request.headers})
                length = request.header("Content-Length")
                if length and length.isdigit():
                    self._discard(conn, buffer, int(length))
                answer = self.sim.handle_http(cam, request)
                if answer is None:
                    self._hang(conn)
                    return
                conn.sendall(answer)
                if not request.keep_alive():
                    return
        except OSError:
            return
        finally:
            conn.close()

    def _discard(self, conn: socket.socket, buffer: bytearray, length: int) -> None:
        while len(buffer) < length and not self.stop.is_set():
            try:
                chunk = conn.recv(min(65536, length - len(buffer)))
            except socket.timeout:
                continue
            if not chunk:
                break
            buffer += chunk
        del buffer[:length]

    def _hang(self, conn: socket.socket) -> None:
        # Keep the connection open and silent until the client gives up.
        while not self.stop.is_set():
            try:
                if not conn.recv(4096):
                    return
            except socket.timeout:
                continue


def run(args) -> int:
    try:
        with open(args.config, encoding="utf-8") as f:
            cameras, malformed = load_config(json.load(f))
    except (OSError, ValueError, ConfigError) as exc:
        print(f"camsim: {args.config}: {exc}", file=sys.stderr)
        return 2

    log_stream = open(args.log, "a", encoding="utf-8")
    log = Log(log_stream)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())

    sim = Simulator(cameras, malformed, log)
    http = HttpServer(sim, log, stop)
    sockets: dict[int, socket.socket] = {}
    try:
        for port in (V_PORT, V3_PORT, R6_PORT, R3_PORT):
            sockets[port] = udp_socket(port)
        join_group_everywhere(sockets[R3_PORT], log)
        for port in sorted(sim.http_ports()):
            http.listen(port)
    except OSError as exc:
        print(f"camsim: cannot bind: {exc}", file=sys.stderr)
        log.write({"event": "bind_failed", "error": str(exc)})
        return 1
    sim.on_new_http_port = http.follow_port

    log.write({"event": "ready", "udp_ports": sorted(sockets), "http_ports": sorted(http.listeners),
               "cameras": [public_fields(c) for c in cameras], "malformed": malformed})
    if args.ready:
        with open(args.ready, "w", encoding="utf-8") as f:
            f.write("READY\n")
    print("READY", flush=True)

    selector = selectors.DefaultSelector()
    for port, sock in sockets.items():
        selector.register(sock, selectors.EVENT_READ, port)
    while not stop.is_set():
        for key, _ in selector.select(0.2):
            port, sock = key.data, key.fileobj
            while True:
                try:
                    data, src, ifindex, dst = receive(sock)
                except (BlockingIOError, InterruptedError):
                    break
                except OSError as exc:
                    log.write({"event": "receive_failed", "port": port, "error": str(exc)})
                    break
                log.write({"proto": "udp", "port": port, "src": f"{src[0]}:{src[1]}",
                           "dst": dst, "ifindex": ifindex, "hex": data.hex()})
                for address, dport, payload in sim.handle_datagram(port, data, src):
                    send(sock, address, dport, payload, ifindex, log)
                    log.write({"event": "sent", "port": port, "dst": f"{address}:{dport}",
                               "ifindex": ifindex, "hex": payload.hex()})

    log.write({"event": "stopped"})
    for sock in sockets.values():
        sock.close()
    log_stream.close()
    return 0


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description="Simulated IP cameras for camfinder's tests.")
    parser.add_argument("config", help="JSON file: {\"cameras\": [...], \"malformed\": false}")
    parser.add_argument("--log", required=True, help="JSON-lines log, appended to")
    parser.add_argument("--ready", help="file created once every socket is bound")
    return run(parser.parse_args(argv))


if __name__ == "__main__":
    sys.exit(main())
