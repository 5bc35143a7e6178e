#!/usr/bin/env python3
"""Writes the character's animation controllers, one per weapon family, into content/controllers/.

Every family has the same states, parameters and events (the weapon in hand swaps the character's
controller, and the game expects every parameter to exist in each); only the clip timings differ.

    python3 content/tools/make_controllers.py

Run it after changing a timing here; the JSON files it writes are what the game loads.
"""
import os

import jsonstyle

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "controllers")

# Seconds of each clip. `release` is the moment of the throw clip at which the grenade leaves the
# hand (the InitiateGrenade event); `walk` is one step cycle.
FAMILIES = {
    "player_pistol": {"shoot": 0.2, "draw": 0.35, "throw": 0.9, "release": 0.4, "walk": 0.9},
    "player_rifle": {"shoot": 0.12, "draw": 0.5, "throw": 1.0, "release": 0.45, "walk": 1.0},
    "player_shotgun": {"shoot": 0.45, "draw": 0.6, "throw": 1.0, "release": 0.45, "walk": 1.0},
    "player_heavy": {"shoot": 0.15, "draw": 0.8, "throw": 1.1, "release": 0.55, "walk": 1.2},
    "player_flame": {"shoot": 0.3, "draw": 0.7, "throw": 1.1, "release": 0.5, "walk": 1.1},
}

# The four deaths chosen by "DieID" (1 to 4); each ends by calling DeathComplete.
DEATHS = [1.6, 2.0, 1.4, 2.2]

LOCOMOTION = ["Idle", "Walk", "WalkBack", "StrafeLeft", "StrafeRight"]


def cond(param, op, value=None):
    c = {"param": param, "op": op}
    if value is not None:
        c["value"] = value
    return c


def controller(t):
    states = [
        {"name": "Idle", "length": 2.0},
        {"name": "Walk", "length": t["walk"]},
        {"name": "WalkBack", "length": t["walk"]},
        {"name": "StrafeLeft", "length": t["walk"]},
        {"name": "StrafeRight", "length": t["walk"]},
        {"name": "Shoot", "length": t["shoot"], "loop": False},
        {"name": "Throw", "length": t["throw"], "loop": False,
         "events": [{"op": "InitiateGrenade", "time": t["release"]}]},
        {"name": "Draw", "length": t["draw"], "loop": False},
        # The hit flashes the screen from its first frame.
        {"name": "Hit", "length": 0.3, "loop": False, "events": [{"op": "Flash", "time": 0}]},
    ]
    for i, length in enumerate(DEATHS, start=1):
        states.append({"name": f"Death{i}", "length": length, "loop": False,
                       "events": [{"op": "DeathComplete", "time": length}]})

    tr = []
    # Death wins over everything and is never left. DieID 1 (and any unexpected value) takes the
    # first death.
    for i in range(2, len(DEATHS) + 1):
        tr.append({"from": "*", "to": f"Death{i}", "duration": 0.1,
                   "conditions": [cond("Die", "set"), cond("DieID", "equals", i)]})
    tr.append({"from": "*", "to": "Death1", "duration": 0.1, "conditions": [cond("Die", "set")]})

    # The throw is never cut short before its release point: nothing but death leaves it early.
    for s in LOCOMOTION + ["Shoot", "Draw", "Hit"]:
        tr.append({"from": s, "to": "Throw", "duration": 0.05, "conditions": [cond("Throw", "set")]})
    for s in LOCOMOTION + ["Shoot"]:
        tr.append({"from": s, "to": "Hit", "conditions": [cond("Damage", "set")]})
    for s in LOCOMOTION + ["Shoot", "Hit"]:
        tr.append({"from": s, "to": "Draw", "duration": 0.05, "conditions": [cond("Draw", "set")]})
    for s in LOCOMOTION:
        tr.append({"from": s, "to": "Shoot", "conditions": [cond("Fire", "set")]})

    # Walking: "Forward" and "Turn" are the move direction in the character's own axes.
    tr += [
        {"from": "Idle", "to": "Walk", "duration": 0.15, "conditions": [cond("Forward", "greater", 0.1)]},
        {"from": "Idle", "to": "WalkBack", "duration": 0.15, "conditions": [cond("Forward", "less", -0.1)]},
        {"from": "Idle", "to": "StrafeRight", "duration": 0.15, "conditions": [cond("Turn", "greater", 0.1)]},
        {"from": "Idle", "to": "StrafeLeft", "duration": 0.15, "conditions": [cond("Turn", "less", -0.1)]},
        {"from": "Walk", "to": "Idle", "duration": 0.15, "conditions": [cond("Forward", "less", 0.1)]},
        {"from": "WalkBack", "to": "Idle", "duration": 0.15, "conditions": [cond("Forward", "greater", -0.1)]},
        {"from": "StrafeRight", "to": "Idle", "duration": 0.15, "conditions": [cond("Turn", "less", 0.1)]},
        {"from": "StrafeLeft", "to": "Idle", "duration": 0.15, "conditions": [cond("Turn", "greater", -0.1)]},
    ]
    for s in ["Shoot", "Throw", "Draw", "Hit"]:
        tr.append({"from": s, "to": "Idle", "exitTime": 1, "duration": 0.1})

    return {
        "parameters": [
            {"name": "Forward", "type": "float"},
            {"name": "Turn", "type": "float"},
            {"name": "Fire", "type": "trigger"},
            {"name": "Throw", "type": "trigger"},
            {"name": "Draw", "type": "trigger"},
            {"name": "Damage", "type": "trigger"},
            {"name": "Die", "type": "trigger"},
            {"name": "DieID", "type": "int", "default": 1},
        ],
        "states": states,
        "defaultState": "Idle",
        "transitions": tr,
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, timings in FAMILIES.items():
        jsonstyle.write(os.path.join(OUT, name + ".json"), controller(timings))


if __name__ == "__main__":
    main()
