"""JSON in the content folder's house style: a value that fits on one line stays on one line,
anything longer opens up with two spaces of indent per level."""
import json

WIDTH = 110
# A component ({"type": ...}) or a small object ({"name": ...}) reads best whole, so it may run
# longer than other values.
COMPONENT_WIDTH = 160


def _compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def dumps(v, indent=0, lead=0):
    """`indent`: the column of the line the value starts on; `lead`: characters before it there."""
    flat = _compact(v)
    width = COMPONENT_WIDTH if isinstance(v, dict) and ("type" in v or "name" in v) else WIDTH
    if indent + lead + len(flat) <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, dict):
        items = []
        for k, x in v.items():
            key = json.dumps(k, ensure_ascii=False) + ": "
            items.append(pad + key + dumps(x, indent + 2, len(key)))
    else:
        items = [pad + dumps(x, indent + 2) for x in v]
    open_, close = ("{", "}") if isinstance(v, dict) else ("[", "]")
    return open_ + "\n" + ",\n".join(items) + "\n" + " " * indent + close


def write(path, v):
    with open(path, "w", encoding="utf-8") as f:
        f.write(dumps(v) + "\n")
