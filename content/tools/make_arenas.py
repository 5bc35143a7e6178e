#!/usr/bin/env python3
"""Writes the three arena scenes into content/scenes/: ParkingLot, Camp and GasStation.

The arenas share everything but their ground, obstacles, spawn areas, pickup points and pacing:
the match manager and its screens, the two selectable characters with the pistol in hand (a copy
of templates/weapons/Pistol.json, read here so the two never drift apart), the cameras, the
weapon table and the three holders that wake up when a character is chosen.

    python3 content/tools/make_arenas.py

The JSON files it writes are what the game loads; edit the layouts below and run it again. It
refuses to write an arena whose spawn areas, pickup points or characters stand in an obstacle.
"""
import copy
import json
import math
import os
import sys

import jsonstyle

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, ".."))

PALETTE = [f"materials/palette_{i}.json" for i in range(8)]
SFX = {"mixer": "mixers/sfx.json", "group": "Master"}
WEAPONS = ["Pistol", "AssaultRifle", "MarksmanRifle", "Shotgun", "HeavyMachineGun", "Flamethrower",
           "SubmachineGun", "RocketLauncher", "Frenzy"]  # slot order: slot i holds weaponIndex i
ZOMBIES = ["Normal", "Hulk", "Tank", "Infected", "Crawling"]
CAMERA_HEIGHT = 10  # the camera floats this high and this far behind the character, at 45 degrees

WHITE = [1, 1, 1, 1]
GREY = [0.75, 0.75, 0.75, 1]
GOLD = [1, 0.85, 0.3, 1]
BLOOD = [0.9, 0.15, 0.1, 1]


# ---------------------------------------------------------------- objects

def obj(name, pos=None, comps=None, children=None, rot=None, tag=None, active=None, scale=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        o["rotation"] = rot
    if scale is not None:
        o["scale"] = scale
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def renderer(shape, size, material, center=None):
    r = {"type": "Renderer", "shape": shape, "size": size}
    if center:
        r["center"] = center
    r["material"] = material
    return r


def solid(size, material, shape="Box", look=None):
    """Collider, navmesh hole and look of an obstacle standing on the ground at its object."""
    center = [0, size[1] / 2, 0]
    return [
        {"type": "BoxCollider", "size": size, "center": center},
        {"type": "NavObstacle", "size": size, "center": center},
        renderer(shape, look or size, material, center),
    ]


# ---------------------------------------------------------------- interface
# Screen pixels of the 1280x720 reference, from the bottom-left corner. Group objects sit at the
# origin so that every control's position is its own place on the screen.

def rect(size, anchor=(0.5, 0.5)):
    return {"type": "RectPlacement", "anchor": list(anchor), "size": list(size)}


def group(name, comps=(), children=(), active=None):
    return obj(name, [0, 0, 0], [{"type": "RectPlacement", "anchor": [0, 0], "size": [1280, 720],
                                  "pivot": [0, 0]}] + list(comps), list(children), active=active)


def text(name, pos, size, value, font, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5), active=None):
    return obj(name, [pos[0], pos[1], 0],
               [rect(size, anchor),
                {"type": "Text", "text": value, "fontSize": font, "color": color, "alignment": align}],
               active=active)


def caption(name, pos, size, value, font, align="MiddleRight", anchor=(0.5, 0.5), watched=None):
    """A grey label for a number of the heads-up display; with `watched`, shown only while that
    text is not empty."""
    o = text(name, pos, size, value, font, GREY, align, anchor)
    if watched:
        o["components"].append({"type": "CaptionFor", "watched": watched})
    return o


def button(name, pos, size, label, calls, anchor=(0.5, 0.5), color=(0.2, 0.22, 0.25, 0.95), font=30):
    return obj(name, [pos[0], pos[1], 0],
               [rect(size, anchor), {"type": "Image", "color": list(color)},
                {"type": "Button", "onClick": calls}],
               [text("Label", (0, 0), size, label, font, anchor=anchor)])


def blocker(color):
    """A full-screen button with no calls: presses on a screen never reach the controls under it."""
    # Larger than any screen, so that no band is left uncovered on a screen of another shape.
    return obj("Blocker", [640, 360, 0],
               [rect((4000, 4000)), {"type": "Image", "color": color}, {"type": "Button", "onClick": []}])


def call(target, operation, argument=None):
    c = {"target": target, "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


def canvas(title):
    hud = group("HUD", children=[
        text("Health", (170, 680), (300, 56), "HP 100%", 40, align="MiddleLeft", anchor=(0, 1)),
        text("Wave", (170, 630), (300, 44), "", 32, GOLD, "MiddleLeft", (0, 1)),
        text("Score", (640, 684), (420, 56), "0", 44, anchor=(0.5, 1)),
        # Each number with its caption beside it: the value left-aligned just right of the
        # centre, the caption right-aligned just left of it, so neither moves as the value grows.
        caption("Score Multiplier Caption", (502, 642), (260, 36), "Score multiplier", 26, anchor=(0.5, 1)),
        text("Score Multiplier", (728, 642), (160, 36), "x1", 28, GOLD, "MiddleLeft", (0.5, 1)),
        caption("Weapon Multiplier Caption", (502, 606), (260, 36), "Weapon bonus", 24, anchor=(0.5, 1),
                watched="Canvas UI/HUD/Weapon Multiplier#Text"),
        text("Weapon Multiplier", (728, 606), (160, 36), "", 24, GOLD, "MiddleLeft", (0.5, 1)),
        text("Old HighScore", (640, 572), (420, 30), "", 20, GREY, anchor=(0.5, 1)),
        text("Ammo", (1080, 640), (220, 140), "\u221e", 140, align="MiddleRight", anchor=(1, 1)),
        caption("Ammo Caption", (1080, 556), (220, 30), "Ammo", 26, align="MiddleRight", anchor=(1, 1)),
        text("Frenzy", (640, 470), (640, 96), "FRENZY!", 76, BLOOD, active=False),
    ])
    throw_calls = [call("Soldier#PlayerAttack", "Throw"), call("Survivor#PlayerAttack", "Throw")]
    controls = group("Controls", children=[
        obj("MoveStick", [170, 170, 0], [rect((260, 260), (0, 0)), {"type": "Image", "color": [1, 1, 1, 0.12]},
                                         {"type": "TouchStick", "radius": 100}]),
        obj("AimStick", [1110, 170, 0], [rect((260, 260), (1, 0)), {"type": "Image", "color": [1, 1, 1, 0.12]},
                                         {"type": "TouchStick", "radius": 100}]),
        obj("Throw", [900, 110, 0], [rect((120, 120), (1, 0)), {"type": "Image", "color": [0.3, 0.75, 0.3, 0.35]},
                                     {"type": "TouchButton", "mode": "press", "calls": throw_calls}],
            [text("Label", (0, 0), (120, 120), "Throw", 26, anchor=(1, 0))]),
        obj("Grenades", [900, 205, 0], [rect((120, 44), (1, 0)), {"type": "Image", "color": [0.1, 0.3, 0.1, 0.6]}],
            [text("Count", (0, 0), (120, 44), "x3", 28, anchor=(1, 0)),
             caption("Caption", (0, 40), (120, 30), "Grenades", 20, anchor=(1, 0))], active=False),
        button("Pause", (1236, 676), (72, 72), "II", [call("GameManager#PauseMenu", "Pause")], (1, 1), font=32),
    ])
    to_menu = call("Canvas UI#ExitButtonScript", "ExitToMainMenu")
    show_settings = call("Canvas UI/Pause Screen/Settings Page#RectPlacement", "SetObjectActive", True)
    hide_settings = call("Canvas UI/Pause Screen/Settings Page#RectPlacement", "SetObjectActive", False)
    # The volumes and the quality without leaving the match; the components wake only when the
    # page is opened, so a match nobody pauses runs as it always did.
    settings_path = "Canvas UI/Pause Screen/Settings Page"
    pause_settings = group("Settings Page", active=False, comps=[
        {"type": "OptionsMenu", "qualitydropdown": f"{settings_path}/Quality#Dropdown"},
        {"type": "SetVolume", "musicmixer": "mixers/music.json", "sfxmixer": "mixers/sfx.json",
         "music": f"{settings_path}/Music#Slider", "sfx": f"{settings_path}/Effects#Slider"},
    ], children=[
        blocker([0, 0, 0, 0.5]),
        obj("Panel", [640, 330, 0], [rect((640, 420)), {"type": "Image", "color": [0.12, 0.13, 0.15, 0.92]}]),
        text("Title", (640, 490), (600, 70), "Settings", 48),
        text("Quality Label", (500, 410), (260, 50), "Graphics quality", 24, align="MiddleRight"),
        obj("Quality", [760, 410, 0], [rect((220, 46)), {"type": "Image", "color": [0.2, 0.22, 0.25, 1]},
                                       {"type": "Dropdown", "options": ["Low", "Medium", "High", "Ultra"], "value": 2,
                                        "captionText": f"{settings_path}/Quality/Caption#Text"}],
            [obj("Caption", [0, 0, 0], [rect((220, 46)), {"type": "Text", "fontSize": 24, "color": WHITE,
                                                          "alignment": "MiddleCenter"}])]),
        text("Music Label", (500, 340), (260, 50), "Music", 24, align="MiddleRight"),
        obj("Music", [760, 340, 0], [rect((220, 30)), {"type": "Image", "color": [0.2, 0.22, 0.25, 1]},
                                     {"type": "Slider", "minValue": 0.0001, "maxValue": 1, "value": 1,
                                      "onValueChanged": [call(f"{settings_path}#SetVolume", "SetLevelmusic")]}]),
        text("Effects Label", (500, 270), (260, 50), "Effects", 24, align="MiddleRight"),
        obj("Effects", [760, 270, 0], [rect((220, 30)), {"type": "Image", "color": [0.2, 0.22, 0.25, 1]},
                                       {"type": "Slider", "minValue": 0.0001, "maxValue": 1, "value": 1,
                                        "onValueChanged": [call(f"{settings_path}#SetVolume", "SetLevelsfx")]}]),
        button("Back", (640, 175), (240, 70), "Back", [hide_settings], font=28),
    ])
    pause = group("Pause Screen", active=False, comps=[{"type": "QuitGame"}], children=[
        blocker([0, 0, 0, 0.6]),
        text("Title", (640, 530), (600, 90), "Paused", 64),
        button("Resume", (640, 440), (320, 68), "Resume", [call("GameManager#PauseMenu", "Resume")]),
        button("Restart", (640, 360), (320, 68), "Restart", [call("GameManager#GameManager", "ReloadScene")]),
        button("Settings", (640, 280), (320, 68), "Settings", [show_settings]),
        button("Main Menu", (640, 200), (320, 68), "Main Menu", [to_menu]),
        button("Quit to desktop", (640, 120), (320, 68), "Quit to desktop",
               [call("Canvas UI/Pause Screen#QuitGame", "Quit")]),
        pause_settings,
    ])
    game_over = group("Game Over", active=False, children=[
        blocker([0.08, 0, 0, 0.7]),
        text("Game Over", (640, 590), (800, 110), "Game Over", 88, BLOOD, active=False),
        text("Final Score", (640, 480), (700, 60), "Final Score: 0", 44),
        text("Wave", (640, 420), (500, 50), "", 34, GOLD),
        text("HighScore", (640, 352), (600, 50), "New best score!", 36, GOLD, active=False),
        # Shown after every match, and after a new best together with "New best score!": it
        # says the best score as stored now, which is true either way.
        obj("CurrentHighScore", [640, 305, 0], [rect((600, 50)),
            {"type": "Text", "text": "", "fontSize": 30, "color": GREY, "alignment": "MiddleCenter"},
            {"type": "StoredBestScore", "prefix": "Best score on this map: "}], active=False),
        button("Restart", (480, 220), (280, 84), "Restart", [call("GameManager#GameManager", "ReloadScene")]),
        button("Main Menu", (800, 220), (280, 84), "Main Menu", [to_menu]),
    ])
    # Shown by the way back to the menu while the menu loads beside the arena.
    loading = group("Loading Screen", active=False, children=[
        blocker([0.04, 0.04, 0.05, 1]),
        text("Loading Title", (640, 430), (600, 60), "Loading...", 44),
        obj("Progress Bar", [640, 340, 0], [rect((600, 30)), {"type": "Image", "color": [0.2, 0.22, 0.25, 1]},
                                            {"type": "Slider", "interactable": False, "minValue": 0,
                                             "maxValue": 1, "value": 0}]),
        text("Progress Text", (640, 290), (200, 40), "0%", 30),
    ])
    hide_start = call("Canvas UI/Start Screen#RectPlacement", "SetObjectActive", False)
    start = group("Start Screen", children=[
        blocker([0, 0, 0, 0.55]),
        text("Title", (640, 500), (900, 100), title, 72),
        text("Hint", (640, 425), (900, 50), "Choose who fights", 30, GREY),
        button("Start", (460, 330), (320, 110), "Soldier", [
            call("Soldier#PlayerSelect", "SetEnabled", True),
            call("GameManager#PauseMenu", "Resume"),
            hide_start], font=38),
        button("Start B", (820, 330), (320, 110), "Survivor", [
            call("Survivor#PlayerSelect", "SetEnabled", True),
            call("Main Camera#Camera", "SetEnabled", False),
            call("Camera B#Camera", "SetEnabled", True),
            call("GameManager#PauseMenu", "Resume"),
            hide_start], font=38),
        # The controls of the device in use, until the first match has been played (the window
        # fills it in and hides it afterwards).
        # On a dark panel, so it reads over the characters' legs.
        obj("Controls Hint", [640, 190, 0], [rect((1000, 96)), {"type": "Image", "color": [0.04, 0.04, 0.06, 0.72]},
                                             {"type": "Text", "text": "", "fontSize": 24, "color": GREY,
                                              "alignment": "MiddleCenter"}], active=False),
    ])
    flash = obj("FlashFade", [640, 360, 0], [
        rect((4000, 4000)), {"type": "Image", "color": [1, 0, 0, 0]},
        {"type": "FlashFade", "flashColor": [1, 0, 0, 0.35], "flashSpeed": 4}])
    exit_to_menu = {"type": "ExitButtonScript", "loadingScreen": "Canvas UI/Loading Screen",
                    "slider": "Canvas UI/Loading Screen/Progress Bar#Slider",
                    "progressText": "Canvas UI/Loading Screen/Progress Text#Text"}
    # A crosshair over the arena (the menu's arrow comes back with the menu); on the canvas, so
    # the arena holds no object more than it always did.
    crosshair = {"type": "CursorChanger", "cursor": "pictures/crosshair.png"}
    return obj("Canvas UI", [0, 0, 0], [{"type": "Canvas", "referenceResolution": [1280, 720]}, exit_to_menu, crosshair],
               [flash, hud, controls, pause, game_over, start, loading])


# ---------------------------------------------------------------- characters

# The customization screen's models, in its order: the same shapes, sizes and heights.
HEADS = [("Sphere", [0.5, 0.5, 0.5]), ("Box", [0.45, 0.45, 0.45]), ("Capsule", [0.4, 0.55, 0.4]),
         ("Cylinder", [0.46, 0.42, 0.46])]
BODIES = [("Capsule", [0.6, 1.2, 0.6]), ("Box", [0.7, 1.0, 0.4]), ("Cylinder", [0.6, 1.0, 0.6]),
          ("Box", [0.8, 1.1, 0.5])]


def repath(value, old, new):
    """References inside a copied template name its root; inside the scene they name the copy."""
    if isinstance(value, dict):
        return {k: v if k in ("name", "weaponName") else repath(v, old, new) for k, v in value.items()}
    if isinstance(value, list):
        return [repath(v, old, new) for v in value]
    if isinstance(value, str) and (value == old or value.startswith(old + "/") or value.startswith(old + "#")):
        return new + value[len(old):]
    return value


def pistol_in_hand(owner):
    with open(os.path.join(CONTENT, "templates", "weapons", "Pistol.json"), encoding="utf-8") as f:
        pistol = json.load(f)["object"]
    return repath(copy.deepcopy(pistol), pistol["name"], f"{owner}/RightHand/{pistol['name']}")


def character(name, other, pos, legs):
    heads = [obj(f"Head{i}", [0, 1.75, 0], [renderer(s, size, PALETTE[0])], active=False)
             for i, (s, size) in enumerate(HEADS)]
    bodies = [obj(f"Body{i}", [0, 0.95, 0], [renderer(s, size, PALETTE[0])], active=False)
              for i, (s, size) in enumerate(BODIES)]
    comps = [
        {"type": "Rigidbody", "mass": 1, "drag": 0, "freezeRotation": True},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 2, "center": [0, 1, 0]},
        {"type": "Animator", "controller": "controllers/player_pistol.json"},
        {"type": "PlayerInputPC", "isPC": False, "moveStick": "Canvas UI/Controls/MoveStick#TouchStick",
         "aimStick": "Canvas UI/Controls/AimStick#TouchStick"},
        {"type": "PlayerMovement", "speed": 5},
        {"type": "PlayerAttack", "firstAttackDelay": 0.2, "cursor": f"{name}/Cursor"},
        {"type": "PlayerHealth", "maxHealth": 100, "healthRegeneration": 1, "regenerationDelay": 5,
         "regenerationRate": 1, "timeInvulnerable": 1.5, "flashInterval": 0.1},
        {"type": "PlayerSwitchWeapon", "rightHand": f"{name}/RightHand", "weaponFactory": "WeaponFactory#WeaponFactory"},
        {"type": "PlayerSelect", "enabled": False, "otherCharacter": f"{other}#PlayerSelect",
         "heads": [f"{name}/Model/Heads/Head{i}" for i in range(len(HEADS))],
         "bodies": [f"{name}/Model/Bodies/Body{i}" for i in range(len(BODIES))],
         "colors": PALETTE},
        # The hit animation's first frame calls Flash: the screen flashes red at every hit.
        {"type": "FlashFade", "image": "Canvas UI/FlashFade#Image", "flashColor": [1, 0, 0, 0.35], "flashSpeed": 4},
    ]
    children = [
        # The muzzle of the weapon in hand is at (0.3, 1.28) in the character's axes; the aim
        # marker floats 4 ahead at that height and stays there for every weapon.
        obj("RightHand", [0.3, 1.25, 0.45], children=[pistol_in_hand(name)]),
        obj("Cursor", [0.3, 1.28, 4], [renderer("Cylinder", [0.35, 0.02, 0.35], "materials/glow.json")], active=False),
        # Outside the capsule, so a grenade never starts inside its thrower.
        obj("ThrowPoint", [-0.3, 1.7, 0.75], [
            {"type": "Throwable", "throwUI": "Canvas UI/Controls/Grenades",
             "grenadesLeftText": "Canvas UI/Controls/Grenades/Count#Text",
             "throwPower": 12, "throwDelay": 1, "remainingThrowables": 0}]),
        obj("Model", children=[
            obj("Legs", [0, 0.25, 0], [renderer("Box", [0.45, 0.5, 0.28], legs)]),
            obj("Heads", children=heads),
            obj("Bodies", children=bodies),
        ]),
    ]
    return obj(name, [pos[0], 0, pos[1]], comps, children, tag="Player")


def camera(name, follow, pos, enabled):
    cam = {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 300, "background": [0.1, 0.1, 0.12, 1]}
    if not enabled:
        cam["enabled"] = False
    return obj(name, [pos[0], CAMERA_HEIGHT, pos[1] - CAMERA_HEIGHT],
               [cam, {"type": "CameraController", "player": follow, "yAxis": CAMERA_HEIGHT}],
               rot=[45, 0, 0], tag="MainCamera")


# ---------------------------------------------------------------- props
# Each returns (object, footprint): the footprint is (width, depth) of the box seen from above.

def car(name, x, z, rot, paint):
    size = [2.0, 1.3, 4.4]
    o = obj(name, [x, 0, z], solid(size, paint, look=[2.0, 0.9, 4.4]), rot=[0, rot, 0])
    o["components"][2]["center"] = [0, 0.45, 0]
    o["children"] = [obj("Cabin", [0, 1.2, -0.2], [renderer("Box", [1.8, 0.6, 2.2], "materials/glass.json")])]
    return o, (size[0], size[2])


def block(name, x, z, rot, size, material, shape="Box", children=None):
    o = obj(name, [x, 0, z], solid(size, material, shape), children, rot=[0, rot, 0] if rot else None)
    return o, (size[0], size[2])


def lamp(name, x, z):
    o, fp = block(name, x, z, 0, [0.3, 5, 0.3], "materials/metal.json", "Cylinder")
    o["children"] = [obj("Light", [0, 5.1, 0], [renderer("Sphere", [0.5, 0.3, 0.5], "materials/glow.json")])]
    return o, fp


def tent(name, x, z, rot):
    o, fp = block(name, x, z, rot, [3.0, 2.4, 3.6], "materials/tent.json", "Cone")
    return o, fp


def fire_pit(name, x, z):
    o, fp = block(name, x, z, 0, [2.4, 0.4, 2.4], "materials/concrete.json", "Cylinder")
    o["children"] = [
        obj("Embers", [0, 0.42, 0], [renderer("Cylinder", [1.8, 0.04, 1.8], "materials/ember.json")]),
        obj("Fire", [0, 0.6, 0], [{"type": "ParticleEffect", "kind": "fire", "color": [1, 0.55, 0.15, 1],
                                   "duration": 1, "size": 1.4, "loop": True, "playOnAwake": True}]),
    ]
    return o, fp


def pump(name, x, z):
    o, fp = block(name, x, z, 0, [0.8, 1.8, 0.6], "materials/red.json")
    o["children"] = [obj("Display", [0, 1.4, 0.31], [renderer("Box", [0.5, 0.3, 0.02], "materials/glow.json")])]
    return o, fp


# ---------------------------------------------------------------- arenas

CAR_PAINT = ["materials/red.json", "materials/blue.json", "materials/white.json", "materials/dark.json",
             "materials/green.json", "materials/metal.json"]


def parking_lot():
    props = []
    for row, z in (("North", 14), ("South", -14)):
        for i, x in enumerate((-22, -16, -10, 10, 16, 22)):
            props.append(car(f"Car {row} {i + 1}", x, z, 0, CAR_PAINT[(i + (row == "South") * 3) % 6]))
    for i, (x, z) in enumerate(((-10, 22), (10, 22), (-10, -22), (10, -22))):
        props.append(block(f"Kerb {i + 1}", x, z, 0, [8, 0.3, 1], "materials/concrete.json"))
    for i, (x, z) in enumerate(((-22, 10), (22, 10), (-22, -10), (22, -10))):
        props.append(block(f"Kerb {i + 5}", x, z, 90, [8, 0.3, 1], "materials/concrete.json"))
    for i, (x, z) in enumerate(((-4, 14), (4, 14), (-4, -14), (4, -14), (-14, 4), (14, 4), (-14, -4), (14, -4))):
        props.append(lamp(f"Lamp Post {i + 1}", x, z))
    lines = []
    for z in (14, -14):
        for x in (-25, -19, -13, -7, 7, 13, 19, 25):
            lines.append(obj(f"Line {len(lines) + 1}", [x, 0.005, z],
                             [renderer("Box", [0.15, 0.01, 5], "materials/paint.json")]))
    return {
        "file": "ParkingLot", "title": "Parking Lot", "ground": (60, 60), "floor": "materials/asphalt.json",
        "wall": ("materials/concrete.json", 1.5), "props": props, "decor": lines,
        "spawn": (0, -2), "characters": ((-1.5, 2), (1.5, 2)),
        "spawnAreas": [(-25, 25), (0, 26), (25, 25), (26, 0), (25, -25), (0, -26), (-25, -25), (-26, 0)],
        "pickups": [(-7, 6), (7, 6), (-7, -6), (7, -6), (0, 20), (0, -20), (19, 0), (-19, 0)],
        "spawnRate": 0.9,
    }


def camp():
    props = [tent("Tent 1", 16, 8, 0), tent("Tent 2", -16, 8, 0), tent("Tent 3", 8, -16, 90),
             tent("Tent 4", -8, -16, 90), fire_pit("Fire Pit", 4, 11)]
    for i, (x, z, rot) in enumerate(((4, 13.7, 0), (4, 8.3, 0), (1.3, 11, 90), (6.7, 11, 90))):
        props.append(block(f"Log Seat {i + 1}", x, z, rot, [2.6, 0.45, 0.5], "materials/wood.json", "Cylinder"))
    for i, (x, z, rot) in enumerate(((-12, 18, 30), (16, -20, -20), (-20, -14, 75))):
        props.append(block(f"Fallen Log {i + 1}", x, z, rot, [4, 0.6, 0.6], "materials/wood.json", "Cylinder"))
    for i, (x, z) in enumerate(((-4, -7), (-5.3, -7), (12, -4), (13.2, -4), (-18, 3), (-3, -18))):
        props.append(block(f"Crate {i + 1}", x, z, 0, [1.2, 1.2, 1.2], "materials/wood.json"))
    # A second crate on top of two of them: looks only.
    for o, _ in props:
        if o["name"] in ("Crate 1", "Crate 3"):
            o["children"] = [obj("Top Crate", [0.3, 1.2, 0], [renderer("Box", [1.1, 1.1, 1.1], "materials/wood.json",
                                                                         [0, 0.55, 0])], rot=[0, 25, 0])]
    return {
        "file": "Camp", "title": "Camp", "ground": (56, 56), "floor": "materials/dirt.json",
        "wall": ("materials/wood.json", 1.3), "props": props, "decor": [],
        "spawn": (0, 0), "characters": ((-1.5, -2), (1.5, -2)),
        "spawnAreas": [(-24, 24), (0, 25), (24, 24), (25, 0), (24, -24), (0, -25), (-24, -24), (-25, 0)],
        "pickups": [(-9, 2), (9, -1), (0, -10), (-12, -11), (12, 16), (-6, 17), (18, -11)],
        "spawnRate": 0.8,
    }


def gas_station():
    shop_children = [
        obj("Roof", [0, 4.1, 0], [renderer("Box", [14.6, 0.3, 7.6], "materials/dark.json")]),
        obj("Window", [0, 1.6, -3.52], [renderer("Box", [9, 1.8, 0.05], "materials/glass.json")]),
        obj("Sign", [0, 4.8, -3.6], [renderer("Box", [6, 1, 0.2], "materials/glow.json")]),
    ]
    props = [block("Shop", 0, 20, 0, [14, 4, 7], "materials/white.json", children=shop_children)]
    for side, x in (("West", -7), ("East", 7)):
        props.append(block(f"Pump Island {side}", x, 2, 0, [1.6, 0.3, 6], "materials/concrete.json"))
        props.append(pump(f"Pump {side} 1", x, 0.5))
        props.append(pump(f"Pump {side} 2", x, 3.5))
        props.append(block(f"Pillar {side} 1", x, -1.6, 0, [0.5, 5, 0.5], "materials/white.json"))
        props.append(block(f"Pillar {side} 2", x, 5.6, 0, [0.5, 5, 0.5], "materials/white.json"))
    props += [car("Car 1", -18, -8, 20, "materials/red.json"), car("Car 2", 20, -14, -70, "materials/blue.json"),
              car("Car 3", -4, 12.5, 90, "materials/white.json")]
    for i, (x, z, rot) in enumerate(((-14, -18, 0), (-8, -18, 0), (14, -19, 15), (25, 8, 90), (-25, 9, 90))):
        props.append(block(f"Barrier {i + 1}", x, z, rot, [3, 0.9, 0.6], "materials/concrete.json"))
    props.append(block("Dumpster", 18, 20, 0, [3, 1.6, 1.8], "materials/green.json"))
    canopy = [obj("Canopy", [0, 5.2, 2], [renderer("Box", [18, 0.4, 10], "materials/glass.json")])]
    return {
        "file": "GasStation", "title": "Gas Station", "ground": (64, 56), "floor": "materials/concrete.json",
        "wall": ("materials/metal.json", 1.5), "props": props, "decor": canopy,
        "spawn": (0, -6), "characters": ((-1.5, -4), (1.5, -4)),
        "spawnAreas": [(-28, -23), (0, -24), (28, -23), (28, 0), (28, 22), (12, 24.5), (-12, 24.5), (-28, 22),
                       (-28, 0)],
        "pickups": [(-16, 0), (16, 1), (0, -12), (-22, -14), (14, 12), (-14, 15), (22, -6)],
        "spawnRate": 0.7,
    }


# ---------------------------------------------------------------- checks

def distance_to_footprint(p, o, footprint):
    """Ground distance from p to the rotated footprint of prop `o` (0 inside)."""
    cx, cz = o["position"][0], o["position"][2]
    a = math.radians(o.get("rotation", [0, 0, 0])[1])
    dx, dz = p[0] - cx, p[1] - cz
    # Into the prop's axes: a turn of `a` about y maps local (x, z) to
    # (x cos a + z sin a, -x sin a + z cos a); this is its inverse.
    lx = dx * math.cos(a) - dz * math.sin(a)
    lz = dx * math.sin(a) + dz * math.cos(a)
    ex = max(abs(lx) - footprint[0] / 2, 0)
    ez = max(abs(lz) - footprint[1] / 2, 0)
    return math.hypot(ex, ez)


def check(a):
    problems = []
    w, d = a["ground"]
    points = [("spawn area", p, 1.5) for p in a["spawnAreas"]] + [("pickup", p, 1.2) for p in a["pickups"]]
    points += [("spawn point", a["spawn"], 1.5)] + [("character", p, 1.0) for p in a["characters"]]
    for kind, p, clearance in points:
        if abs(p[0]) > w / 2 - 2.5 or abs(p[1]) > d / 2 - 2.5:
            problems.append(f"{kind} {p} is too close to the walls")
        for o, fp in a["props"]:
            if distance_to_footprint(p, o, fp) < clearance:
                problems.append(f"{kind} {p} stands in or against {o['name']}")
    names = [o["name"] for o, _ in a["props"]]
    problems += [f"two props named {n}" for n in set(names) if names.count(n) > 1]
    return problems


# ---------------------------------------------------------------- the scene

def walls(w, d, material, height):
    t = 1.0
    sides = [("Wall North", (0, d / 2 - t / 2), [w, height, t]), ("Wall South", (0, -d / 2 + t / 2), [w, height, t]),
             ("Wall East", (w / 2 - t / 2, 0), [t, height, d]), ("Wall West", (-w / 2 + t / 2, 0), [t, height, d])]
    return obj("Walls", children=[obj(n, [x, 0, z], solid(size, material)) for n, (x, z), size in sides])


MUSIC = {"ParkingLot": "sounds/music_lot.json", "Camp": "sounds/music_camp.json",
         "GasStation": "sounds/music_station.json"}


def arena(a):
    w, d = a["ground"]
    ground = obj("Ground", [0, -0.5, 0], [
        {"type": "BoxCollider", "size": [w, 1, d]},
        {"type": "NavSurface", "size": [w, 1, d]},
        renderer("Box", [w, 1, d], a["floor"]),
    ])
    (sx, sz), (bx, bz) = a["characters"]
    manager = obj("GameManager", comps=[
        {"type": "GameManager",
         "healthText": "Canvas UI/HUD/Health#Text",
         "gameoverText": "Canvas UI/Game Over/Game Over#Text",
         "gameOverCanvas": "Canvas UI/Game Over",
         "controlsCanvas": "Canvas UI/Controls",
         "playerCanvas": "Canvas UI/HUD",
         "HighScore": "Canvas UI/Game Over/HighScore",
         "currentHighScore": "Canvas UI/Game Over/CurrentHighScore",
         "enemySpawners": "Enemy Spawners",
         "pickupSpawners": "Pickups",
         "scoreManager": "Score Keeper",
         "OldHighScore": "Canvas UI/HUD/Old HighScore#Text",
         "weaponAmmoLeft": "Canvas UI/HUD/Ammo#Text",
         "spawnpoint": "SpawnPoint"},
        {"type": "PauseMenu", "pauseMenuUI": "Canvas UI/Pause Screen"},
    ])
    spawn_areas = [obj(f"Spawn Area {i + 1}", [x, 0, z], [renderer("Cylinder", [1.8, 0.02, 1.8], "materials/dark.json",
                                                                    [0, 0.01, 0])])
                   for i, (x, z) in enumerate(a["spawnAreas"])]
    spawner = obj("Enemy Spawner", comps=[
        dict({"type": "AudioSource", "clip": "sounds/frenzy.json", "volume": 0.8}, **SFX),
        {"type": "EnemySpawner",
         "spawnEffect": "@effects/ZombieSpawn",
         "normalTemplates": ["@zombies/Normal"], "hulkTemplates": ["@zombies/Hulk"], "tankTemplates": ["@zombies/Tank"],
         "infectedTemplates": ["@zombies/Infected"], "crawlingTemplates": ["@zombies/Crawling"],
         "remainingZombies": 3, "spawnRate": a["spawnRate"], "waveRate": 3,
         "waveNumber": "Canvas UI/HUD/Wave#Text", "waveNumberdead": "Canvas UI/Game Over/Wave#Text",
         "Frenzy": "Canvas UI/HUD/Frenzy", "audioSource": "Enemy Spawners/Enemy Spawner#AudioSource"},
    ], children=spawn_areas)
    pickups = obj("Pickups", active=False, comps=[
        {"type": "PickupManager", "weaponFactory": "WeaponFactory#WeaponFactory", "delayTime": 8,
         "pickupLifeTime": 10, "spawnEffect": "@effects/PickupMarker"},
    ], children=[obj(f"Pickup {i + 1}", [x, 0.8, z], [{"type": "Pickup"}, {"type": "SphereCollider", "isTrigger": True,
                                                                            "radius": 1}], active=False)
                 for i, (x, z) in enumerate(a["pickups"])])
    objects = [
        manager,
        canvas(a["title"]),
        camera("Main Camera", "Soldier", (sx, sz), True),
        camera("Camera B", "Survivor", (bx, bz), False),
        ground,
        walls(w, d, *a["wall"]),
        obj("Obstacles", children=[o for o, _ in a["props"]]),
    ]
    if a["decor"]:
        objects.append(obj("Decor", children=a["decor"]))
    objects += [
        obj("SpawnPoint", [a["spawn"][0], 0, a["spawn"][1]]),
        character("Soldier", "Survivor", (sx, sz), "materials/green.json"),
        character("Survivor", "Soldier", (bx, bz), "materials/blue.json"),
        obj("WeaponFactory", comps=[{"type": "WeaponFactory", "Weapons": [f"@weapons/{n}" for n in WEAPONS],
                                     "Throwables": ["@grenades/Grenade"]}]),
        obj("ZombieImpact", comps=[
            dict({"type": "AudioSource", "volume": 0.5}, **SFX),
            {"type": "ZombieImpact", "audiosource": "ZombieImpact#AudioSource",
             "bulletImpact": ["sounds/impact1.json", "sounds/impact2.json"]}]),
        # Asleep until a character is chosen; the match manager wakes them in this order.
        obj("Enemy Spawners", active=False, children=[spawner]),
        pickups,
        obj("Score Keeper", active=False, comps=[
            {"type": "ScoreManager", "scoreText": "Canvas UI/HUD/Score#Text",
             "finalscore": "Canvas UI/Game Over/Final Score#Text",
             "scoreMultiplierText": "Canvas UI/HUD/Score Multiplier#Text",
             "weaponMultiplierText": "Canvas UI/HUD/Weapon Multiplier#Text"}]),
        # Each arena's own music, on the music volume.
        obj("Music", comps=[{"type": "AudioSource", "clip": MUSIC[a["file"]], "loop": True, "playOnAwake": True,
                             "mixer": "mixers/music.json"}]),
    ]
    return {"objects": objects}


def main():
    failed = False
    for make in (parking_lot, camp, gas_station):
        a = make()
        problems = check(a)
        if problems:
            failed = True
            for p in problems:
                print(f"{a['file']}: {p}", file=sys.stderr)
            continue
        jsonstyle.write(os.path.join(CONTENT, "scenes", a["file"] + ".json"), arena(a))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
