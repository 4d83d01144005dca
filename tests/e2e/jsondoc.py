"""The JSON documents as docs/json.md describes them: its tables read into members and types,
and a check of a parsed document against them."""

import os
import re

DOC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "json.md")
_ROW = re.compile(r"^\| `([A-Za-z0-9]+)` \| ([^|]+) \|")


def documented():
    """{heading: {member: type}} for every table of docs/json.md, in the order written."""
    objects, section = {}, None
    with open(DOC, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                section = line[3:].strip()
            else:
                m = _ROW.match(line)
                if m:
                    objects.setdefault(section, {})[m.group(1)] = m.group(2).strip()
    return objects


def faults(value, name, objects=None, where=None):
    """What in value (a parsed document or object named name) differs from its table:
    members missing or not documented, and values of another type."""
    objects = objects or documented()
    where = where or name
    table = objects.get(name)
    if table is None:
        return ["%s: no table for %s" % (where, name)]
    out = []
    for key in value:
        if key not in table:
            out.append("%s: member %s is not documented" % (where, key))
    for member, kind in table.items():
        if member not in value:
            out.append("%s: documented member %s missing" % (where, member))
        else:
            out += _type_faults(value[member], kind, objects, "%s.%s" % (where, member))
    return out


def _type_faults(value, kind, objects, where):
    for alternative in kind.split(" or "):
        if ((alternative == "string" and isinstance(value, str))
                or (alternative == "boolean" and isinstance(value, bool))
                or (alternative == "null" and value is None)
                or (alternative == "number" and isinstance(value, int)
                    and not isinstance(value, bool))):
            return []
        if alternative == "array of strings" and isinstance(value, list) \
                and all(isinstance(e, str) for e in value):
            return []
        if alternative.startswith("array of ") and alternative.endswith(" objects") \
                and isinstance(value, list) and all(isinstance(e, dict) for e in value):
            element = alternative[len("array of "):-len("s")]
            return [f for i, e in enumerate(value)
                    for f in faults(e, element, objects, "%s[%d]" % (where, i))]
        if alternative.endswith(" object") and isinstance(value, dict):
            return faults(value, alternative, objects, where)
    return ["%s: %r is not %s" % (where, value, kind)]


def strings(value):
    """Every text anywhere in a parsed document."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)
