#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_datagrams (fuzz/corpus/datagrams/) in the harness's input
format (described at the top of fuzz_datagrams.cpp), from the camera simulator's own message
builders. Run it again after changing the format:

    python3 fuzz/make_corpus.py
"""

from __future__ import annotations

import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "sim"))

import camsim  # noqa: E402

OUT = ROOT / "fuzz" / "corpus" / "datagrams"
R3_CLIENT = "0123"  # the harness's R3 client id

V, V3, R3, R6, ROUTE, RESOLV, INTERFACE, TICK = range(8)
UP, RUNNING, LOOPBACK = 1, 2, 4
IPV4, PERMANENT = 1, 2


def cap(entries: int) -> bytes:
    return bytes([entries - 8])


def record(kind: int, payload: bytes, copies: int = 1, interface: int = 0, source: int = 0) -> bytes:
    tag = kind | (copies - 1) << 3 | interface << 6
    return bytes([tag, source]) + struct.pack(">H", len(payload)) + payload


def camera(family: str, n: int, interface: int = 0, copies: int = 1, **fields) -> bytes:
    cam = camsim.make_camera({"family": family, **fields}, n)
    payload, kind = {
        "V": (lambda: camsim.build_v_answer(cam), V),
        "V3": (lambda: camsim.build_v3_answer(cam), V3),
        "R3": (lambda: camsim.build_r3_answer(cam, R3_CLIENT), R3),
        "R6": (lambda: camsim.build_r6_discovery_answer(cam), R6),
    }[family]
    return record(kind, payload(), copies, interface, source=10 + n)


def interface(name: str, index: int, flags: int, addresses: list[tuple[str, str, int]]) -> bytes:
    raw = name.encode()
    payload = bytes([flags, index, len(raw)]) + raw
    for ip, mask, address_flags in addresses:
        payload += camsim.ip_bytes(ip) + camsim.ip_bytes(mask) + bytes([address_flags])
    return record(INTERFACE, payload)


ROUTE_TABLE = (
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
    "wlan0\t00000000\t0100010A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
)
RESOLV_CONF = "# from DHCP\nnameserver 127.0.0.53\nnameserver 8.8.8.8 ; primary\nnameserver 1.1.1.1\nsearch lan\n"

ADAPTERS = (
    interface("lo", 1, UP | RUNNING | LOOPBACK, [("127.0.0.1", "255.0.0.0", IPV4 | PERMANENT)])
    + interface("eth0", 2, UP | RUNNING, [("192.168.1.5", "255.255.255.0", IPV4 | PERMANENT)])
    + interface("wlan0", 3, UP | RUNNING, [("10.1.0.7", "255.255.0.0", IPV4)])
    + record(ROUTE, ROUTE_TABLE.encode())
    + record(RESOLV, RESOLV_CONF.encode())
)


def seeds() -> dict[str, bytes]:
    r6 = camsim.make_camera({"family": "R6"}, 1)
    v = camsim.make_camera({"family": "V"}, 1)
    v3 = camsim.make_camera({"family": "V3"}, 1)
    r3_page = camsim.r3_cgi_response(200, ['var p2p_uid="R3SIM-000001-ABCDE";'], True)
    return {
        # One family each, as a single answer.
        "v-answer": cap(16) + camera("V", 1),
        "v3-answer": cap(16) + camera("V3", 1),
        "r3-answer": cap(16) + camera("R3", 1),
        # R6: the discovery answer, then the three query answers merged into its entry.
        "r6-queries": cap(16) + camera("R6", 1)
        + record(R6, camsim.build_r6_extra_answer(r6))
        + record(R6, camsim.build_r6_version_answer(r6, camsim.R6_SOFT_VERSION))
        + record(R6, camsim.build_r6_version_answer(r6, camsim.R6_WEB_VERSION)),
        # The CGI pages' texts, for the text parsers.
        "pages": cap(16) + record(TICK, camsim.v_p2p_page(v).encode())
        + record(TICK, camsim.v3_uid_page(v3).encode()) + record(TICK, r3_page),
        # All four families filling the list to its cap: one more entry evicts.
        "mixed-full": cap(8) + camera("V", 1, copies=2) + camera("R3", 1, copies=2)
        + camera("R6", 1, copies=2) + camera("V3", 1, copies=2),
        # Over the cap, with the oldest entry in the first caption group: its group is rebuilt
        # before the later ones are compared with it.
        "mixed-evict": cap(8) + camera("V", 1, copies=3) + camera("V3", 1, copies=2)
        + camera("R3", 1, copies=2) + camera("R6", 1, copies=2),
        # Adapters and cameras that are reachable, in another subnet (heard on wlan0), on the
        # PC's own address, twice on one address, and with controls and bidi in their names.
        "mixed-adapters": cap(12) + ADAPTERS
        + camera("V", 1, interface=2, name="\u202eevil\x1b[2J")
        + camera("V3", 2, interface=3, ip="192.168.7.20", name="cam\u0085\u2028x")
        + camera("R3", 3, interface=2, ip="192.168.1.5")
        + camera("R6", 4, interface=2, ip="192.168.1.40") + camera("V3", 5, interface=2, ip="192.168.1.40")
        + record(TICK, b"") + camera("V", 6, interface=1, ip="172.16.0.9"),
    }


def main() -> None:
    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.iterdir():
        old.unlink()
    for name, data in seeds().items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
