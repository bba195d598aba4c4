#!/usr/bin/env python3
"""levelgen: makes the game's world prefabs, the 14 vehicle templates and the 42 level scenes.

    tools/levelgen/levelgen.py            writes everything into the repository's content/ folder (and the
                                          level table of docs/levels.md)
    tools/levelgen/levelgen.py --check    writes nothing; exit 1 when a committed file differs
    tools/levelgen/levelgen.py --times [SHORELINE]
                                          first plays every level with the playtest's autopilot (the
                                          shoreline executable, build/release/shoreline unless given),
                                          keeps each level's time in playtest_times.json, then writes
                                          everything with the star times made from them

Each level's star times come from the time the playtest's steady autopilot drive takes (TIMES, kept in
playtest_times.json beside this file): run --times again whenever the vehicles' handling or a course
changes, and commit what it writes; `shoreline check` fails while the autopilot would not earn the third
star of a level.

One table (LEVELS) holds each level's values and its mission; one map (PLACES) holds where things stand
on the beach island. The generator refuses a level whose straight drive from one goal to the next runs
through a prop (the autopilot drives straight at its goal, and any touch but the ground ends the run).
Run it after changing the table or the world and commit the files it writes.

The world: the island's land lies south of z = 80 (sand at height 0, grass and rock hills further south),
the shore falls to the sea floor between z = 80 and z = 115, and the sea lies north of it with an island
and a light tower offshore. Units are metres, y up, z north.
"""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TIMES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "playtest_times.json")
CONTENT = os.path.join(ROOT, "content")
OUT = {}  # relative path -> bytes


def emit(path, data):
    if isinstance(data, (dict, list)):
        data = (json.dumps(data, indent=1) + "\n").encode()
    OUT[path] = data


def obj(name, pos=None, rot=None, comps=None, children=None, tag=None, active=None, scale=None, **extra):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None:
        t["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        t["rotation"] = rot
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    o.update(extra)
    return o


def comp(type_, enabled=None, **fields):
    c = {"type": type_}
    if enabled is not None:
        c["enabled"] = enabled
    if "fields" in fields and len(fields) == 1:
        fields = fields["fields"]
    if fields:
        c["fields"] = fields
    return c


def box(size, material, center=None, collide=True, trigger=False, shadows=True):
    cs = []
    if collide or trigger:
        f = {"size": size}
        if trigger:
            f["isTrigger"] = True
        if center:
            f["center"] = center
        cs.append(comp("BoxCollider", **f))
    if material:
        r = {"mesh": "box", "size": size, "material": material}
        if not shadows:
            r["castShadows"] = False
        cs.append(comp("MeshRenderer", **r))
    return cs


def mesh(kind, size, material, shadows=True):
    r = {"mesh": kind, "size": size, "material": material}
    if not shadows:
        r["castShadows"] = False
    return comp("MeshRenderer", **r)


# ----------------------------------------------------------------------------------------------------------
# The island's height, in metres, and its terrain tiles.

SEA_LEVEL = 0.0
TILE = 200.0          # tile edge
TILE_SAMPLES = 41     # samples per tile edge (5 m apart)
TERRAIN_LOW = -8.0    # lowest height a tile stores
TERRAIN_RANGE = 20.0  # the span of 0 ... 1 in a sample
ISLAND = (-150.0, 330.0, 30.0)  # the offshore island: centre x, z and the radius of its dry top
TILES_X = [-200.0, 0.0]
TILES_Z = [-290.0, -90.0, 110.0]  # hills, beach, sea floor: one material each


def smooth(a, b, t):
    t = min(1.0, max(0.0, t))
    t = t * t * (3 - 2 * t)
    return a + (b - a) * t


LAND = 1.0  # the beach stands this far above the sea


def height(x, z):
    # The land: flat sand from the shore to z = -90, then grass rising into rock hills in the south.
    if z > 80.0:
        h = smooth(LAND, -6.0, (z - 80.0) / 35.0)
    elif z > -90.0:
        h = LAND
    else:
        h = LAND + smooth(0.0, 9.0, (-90.0 - z) / 100.0) * (0.8 + 0.2 * math.cos(x / 23.0))
    # The offshore island: a sandy mound out of the sea.
    cx, cz, r = ISLAND
    d = math.hypot(x - cx, z - cz)
    if d < r + 25.0:
        h = max(h, smooth(2.0, -6.0, (d - r) / 25.0) if d > r else 2.0)
    return h


def png16(width, rows):
    """A 16-bit grey-scale PNG of `rows` (lists of 0 ... 65535)."""
    raw = b"".join(b"\x00" + b"".join(struct.pack(">H", v) for v in row) for row in rows)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, len(rows), 16, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def terrain_tiles():
    """The island's height-field tiles, each with its three detail levels for TerrainLOD."""
    tiles = []
    n = 0
    step = TILE / (TILE_SAMPLES - 1)
    for tz in TILES_Z:
        for tx in TILES_X:
            n += 1
            rows = []
            for j in range(TILE_SAMPLES):
                row = []
                for i in range(TILE_SAMPLES):
                    h = height(tx + i * step, tz + j * step)
                    row.append(int(round((h - TERRAIN_LOW) / TERRAIN_RANGE * 65535)))
                rows.append(row)
            name = "beach_tile_%02d" % n
            emit("heightfields/%s.png" % name, png16(TILE_SAMPLES, rows))
            material = "Sand" if tz > -100 else "Grass"
            lods = [obj("%s %d" % (lod, n), comps=[
                comp("MeshRenderer", mesh="heightfield", meshName=name, size=[TILE, TERRAIN_RANGE, TILE],
                     material=material),
                comp("TerrainLOD", DistanceLOD1=250, DistanceLOD2=500)]) for lod in ("High", "Medium", "Low")]
            tiles.append(obj("Tile %d" % n, pos=[tx, TERRAIN_LOW, tz], tag="Terrain", comps=[
                comp("TerrainCollider", heightsFile="heightfields/%s.png" % name,
                     size=[TILE, TERRAIN_RANGE, TILE])], children=lods))
    # The island offshore, one more tile around it.
    cx, cz, r = ISLAND
    tx, tz = cx - 60.0, cz - 60.0
    samples = 25
    step = 120.0 / (samples - 1)
    rows = [[int(round((height(tx + i * step, tz + j * step) - TERRAIN_LOW) / TERRAIN_RANGE * 65535))
             for i in range(samples)] for j in range(samples)]
    emit("heightfields/island_tile.png", png16(samples, rows))
    tiles.append(obj("Island", pos=[tx, TERRAIN_LOW, tz], tag="Terrain", comps=[
        comp("TerrainCollider", heightsFile="heightfields/island_tile.png", size=[120.0, TERRAIN_RANGE, 120.0]),
        comp("MeshRenderer", mesh="heightfield", meshName="island_tile", size=[120.0, TERRAIN_RANGE, 120.0],
             material="Sand")]))
    return tiles


# ----------------------------------------------------------------------------------------------------------
# Props, each a prefab of primitives. FOOTPRINTS keeps where solid props stand (x, z, radius) so that the
# level table can be checked against them.

FOOTPRINTS = []


def prop_prefabs():
    emit("prefabs/world/PalmTree.json", {"objects": [obj("PalmTree", children=[
        obj("Trunk", pos=[0, 3, 0], comps=[comp("CapsuleCollider", radius=0.3, height=6),
                                           mesh("cylinder", [0.5, 6, 0.5], "Wood")]),
        obj("Crown", pos=[0, 6.2, 0], comps=[mesh("sphere", [3.5, 1.2, 3.5], "Leaves")]),
        obj("Frond", pos=[0.9, 5.9, 0], rot=[0, 0, -25], comps=[mesh("box", [3, 0.1, 0.8], "Leaves")]),
        obj("Frond2", pos=[-0.9, 5.9, 0], rot=[0, 0, 25], comps=[mesh("box", [3, 0.1, 0.8], "Leaves")])])]})
    emit("prefabs/world/Hut.json", {"objects": [obj("Hut", children=[
        obj("Walls", pos=[0, 1.4, 0], comps=box([5, 2.8, 5], "Wood")),
        obj("Roof", pos=[0, 3.2, 0], rot=[0, 45, 0], comps=[mesh("cylinder", [7.5, 1.2, 7.5], "Thatch")]),
        obj("Door", pos=[0, 1, 2.52], comps=[mesh("box", [1.2, 2, 0.05], "Rock")])])]})
    emit("prefabs/world/Tower.json", {"objects": [obj("Tower", children=[
        obj("Shaft", pos=[0, 7, 0], comps=box([5, 14, 5], "Concrete")),
        obj("Deck", pos=[0, 14.4, 0], comps=[mesh("box", [7, 0.8, 7], "Wood")]),
        obj("Rail", pos=[0, 15.3, 3.4], comps=[mesh("box", [7, 1, 0.2], "Wood")])])]})
    emit("prefabs/world/LightTower.json", {"objects": [obj("LightTower", children=[
        obj("Base", pos=[0, 1, 0], comps=[comp("CapsuleCollider", radius=4, height=8),
                                          mesh("cylinder", [8, 4, 8], "Rock")]),
        obj("Column", pos=[0, 10, 0], comps=[mesh("cylinder", [3, 16, 3], "Paint")]),
        obj("Stripe", pos=[0, 12, 0], comps=[mesh("cylinder", [3.1, 2, 3.1], "Concrete")]),
        obj("Lamp", pos=[0, 19, 0], comps=[mesh("sphere", [2, 2, 2], "Lamp")])])]})
    emit("prefabs/world/Pier.json", {"objects": [obj("Pier", children=[
        # The deck is ground: a vehicle may roll onto it.
        obj("Deck", pos=[0, 0.3, 0], tag="Terrain", comps=box([6, 0.4, 50], "Wood"))] + [
        obj("Post%d" % i, pos=[s * 2.7, -3, -22 + i // 2 * 11], comps=[mesh("cylinder", [0.4, 7, 0.4], "Wood")])
        for i, s in ((i, -1 if i % 2 else 1) for i in range(10))])]})
    emit("prefabs/world/ParkingLot.json", {"objects": [obj("ParkingLot", children=[
        obj("Asphalt", pos=[0, 0.02, 0], comps=[mesh("plane", [40, 1, 16], "Road", shadows=False)])] + [
        obj("Line%d" % i, pos=[-20 + 8 * i, 0.03, 0], comps=[mesh("plane", [0.3, 1, 12], "Paint", shadows=False)])
        for i in range(6)] + [
        obj("Kerb", pos=[0, 0.04, -8.5], comps=[mesh("plane", [40, 1, 0.6], "Concrete", shadows=False)])])]})
    emit("prefabs/world/HospitalTent.json", {"objects": [obj("HospitalTent", children=[
        obj("Tent", pos=[0, 1.75, 0], comps=box([8, 3.5, 6], "Tent")),
        obj("Roof", pos=[0, 3.8, 0], rot=[0, 0, 45], comps=[mesh("box", [4, 4, 6.1], "Tent")]),
        obj("Cross", pos=[0, 2.3, 3.02], comps=[mesh("box", [1.6, 0.5, 0.05], "Cross")]),
        obj("Cross2", pos=[0, 2.3, 3.03], comps=[mesh("box", [0.5, 1.6, 0.05], "Cross")])])]})
    emit("prefabs/world/MedicalCamp.json", {"objects": [obj("MedicalCamp", children=[
        {"prefab": "prefabs/world/HospitalTent.json", "name": "Tent%d" % i,
         "transform": {"position": [x, 0, 0], "scale": [0.6, 0.7, 0.6]}} for i, x in enumerate((-7, 0, 7))] + [
        obj("Flag", pos=[11, 3, 0], comps=[mesh("cylinder", [0.15, 6, 0.15], "Concrete")])])]})
    emit("prefabs/world/FuelStation.json", {"objects": [obj("FuelStation", children=[
        obj("Canopy", pos=[0, 5, 0], comps=[mesh("box", [14, 0.6, 10], "Paint")])] + [
        obj("Pillar%d" % i, pos=[x, 2.4, z], comps=box([0.6, 4.8, 0.6], "Concrete"))
        for i, (x, z) in enumerate(((-6, -4), (6, -4), (-6, 4), (6, 4)))] + [
        obj("Pump%d" % i, pos=[x, 0.8, 0], comps=box([1, 1.6, 0.8], "Cross")) for i, x in enumerate((-2.5, 2.5))])]})
    emit("prefabs/world/Workshop.json", {"objects": [obj("Workshop", children=[
        obj("Back", pos=[0, 3, -5], comps=box([14, 6, 1], "Concrete")),
        obj("Left", pos=[-6.5, 3, 0], comps=box([1, 6, 10], "Concrete")),
        obj("Right", pos=[6.5, 3, 0], comps=box([1, 6, 10], "Concrete")),
        obj("Roof", pos=[0, 6.2, 0], comps=[mesh("box", [14.5, 0.5, 10.5], "Rock")]),
        obj("Sign", pos=[0, 5.2, 5.05], comps=[mesh("box", [6, 1, 0.1], "Paint")])])]})
    emit("prefabs/world/Bench.json", {"objects": [obj("Bench", children=[
        obj("Seat", pos=[0, 0.45, 0], comps=box([2, 0.1, 0.5], "Wood")),
        obj("Back", pos=[0, 0.8, -0.22], comps=[mesh("box", [2, 0.6, 0.08], "Wood")])])]})
    emit("prefabs/world/Crowd.json", {"objects": [obj("Crowd", children=[
        {"prefab": "prefabs/missions/CrowdDancer.json", "name": "Dancer", "transform": {"position": [0, 0, 0]}},
        {"prefab": "prefabs/missions/CrowdIdle.json", "name": "Watcher", "transform": {"position": [-2, 0, 1]}},
        {"prefab": "prefabs/world/Bench.json", "name": "Bench", "transform": {"position": [2.5, 0, -1]}},
        {"prefab": "prefabs/missions/CrowdBench.json", "name": "Sitter", "transform": {"position": [2.5, 0, -0.9]}}])]})
    emit("prefabs/world/Rain.json", {"objects": [obj("Rain", comps=[
        comp("ParticleEffect", rate=400, lifetime=1.6, speed=16, size=0.08, startColour=[0.8, 0.85, 1, 0.6],
             endColour=[0.8, 0.85, 1, 0.2], worldSpace=False, maxParticles=800)])]})
    emit("prefabs/world/Fire.json", {"objects": [obj("Fire", children=[
        obj("Flames", pos=[0, 0.5, 0], comps=[comp("ParticleEffect", rate=60, lifetime=0.9, speed=3, size=1.2,
                                                  startColour=[1, 0.6, 0.1, 0.9], endColour=[1, 0.1, 0, 0],
                                                  worldSpace=True, maxParticles=120)]),
        obj("Smoke", pos=[0, 2.5, 0], comps=[comp("ParticleEffect", rate=25, lifetime=4, speed=2, size=2.5,
                                                 startColour=[0.3, 0.3, 0.3, 0.6], endColour=[0.5, 0.5, 0.5, 0],
                                                 worldSpace=True, maxParticles=120)])])]})


# Where things stand on the island (x, z, heading). Zones and goals are placed relative to these.
PLACES = {
    "start": (0, -10, 0),
    "podium": (-20, 8, 0),
    "parking": (-70, 30, 0),
    "valet": (-20, 20, 0),
    "hospital": (50, 58, 180),
    "camp": (-40, 66, 180),
    "hotel": (100, 44, 180),
    "tower": (0, -84, 0),
    "fuel": (-90, -52, 0),
    "workshop": (90, -52, 0),
    "campfire": (-110, 62, 0),
    "pier": (60, 100, 0),
    "lighttower": (150, 330, 0),
    "harbour": (70, 140, 0),
}

# Solid props of the world: prefab, name, x, z, heading, footprint radius.
PROPS = [
    ("Tower", "FireTower", 0, -84, 0, 5),
    ("HospitalTent", "HospitalTent", 50, 58, 180, 6),
    ("MedicalCamp", "MedicalCamp", -40, 68, 180, 13),
    ("FuelStation", "FuelStation", -90, -52, 0, 9),
    ("Workshop", "Workshop", 90, -57, 0, 9),
    ("Hut", "Hotel1", 88, 48, 180, 4),
    ("Hut", "Hotel2", 100, 48, 180, 4),
    ("Hut", "Hotel3", 112, 48, 180, 4),
    ("Hut", "Hut1", -130, -10, 90, 4),
    ("Hut", "Hut2", 140, -10, 270, 4),
    ("Pier", "Pier", 60, 100, 0, 0),
    ("ParkingLot", "ParkingLot", -70, 30, 0, 0),
    ("LightTower", "LightTower", 150, 330, 0, 5),
]
PALMS = [(-150, 40), (-135, 72), (-100, 76), (-75, 74), (-15, 76), (10, 74), (30, 76), (80, 74), (125, 72),
         (150, 40), (150, -60), (-150, -60), (-60, -90), (60, -90), (-120, 330), (-170, 340), (-150, 310)]
CROWDS = [(20, 70, 180), (-160, 10, 90), (165, -35, 270)]


def world_prefab():
    prop_prefabs()
    children = terrain_tiles()
    children.append({"prefab": "prefabs/levels/Sea.json"})
    for prefab, name, x, z, heading, r in PROPS:
        y = LAND if prefab == "Pier" else max(SEA_LEVEL, height(x, z))  # the pier runs out at the beach's height
        children.append({"prefab": "prefabs/world/%s.json" % prefab, "name": name,
                         "transform": {"position": [x, y, z], "rotation": [0, heading, 0]}})
        if r:
            FOOTPRINTS.append((x, z, r, name))
    for i, (x, z) in enumerate(PALMS):
        children.append({"prefab": "prefabs/world/PalmTree.json", "name": "Palm%d" % (i + 1),
                         "transform": {"position": [x, max(SEA_LEVEL, height(x, z)), z]}})
        FOOTPRINTS.append((x, z, 1.5, "Palm%d" % (i + 1)))
    for i, (x, z, heading) in enumerate(CROWDS):
        children.append({"prefab": "prefabs/world/Crowd.json", "name": "Crowd%d" % (i + 1),
                         "transform": {"position": [x, height(x, z), z], "rotation": [0, heading, 0]}})
        FOOTPRINTS.append((x, z, 5, "Crowd%d" % (i + 1)))
    # The edge of the play area: crossing it stops the vehicle and the camera.
    # It lies inside the terrain tiles, so that a vehicle meets it before the ground ends.
    for name, pos, size in (("EdgeWest", [-195, 5, 140], [1, 10, 720]), ("EdgeEast", [195, 5, 140], [1, 10, 720]),
                            ("EdgeSouth", [0, 5, -195], [390, 10, 1]), ("EdgeNorth", [0, 5, 480], [390, 10, 1])):
        children.append(obj(name, pos=pos, comps=[comp("BoxCollider", isTrigger=True, size=size),
                                                  comp("Boundaries")]))
    children.append(obj("Sun", rot=[50, 30, 0]))
    emit("prefabs/world/BeachIsland.json", {"objects": [obj("BeachIsland", children=children)]})


# ----------------------------------------------------------------------------------------------------------
# The 14 vehicle models, in the front end's order. Road vehicles: body and cabin sizes, wheel placement and
# the tuning of their kind. Water craft: the jet ski and boat values.

# Handling (bench/handling_bench measures it): `brake`, `engineBrake` are decelerations in m/s^2 (forces
# per kilogram), `rolling` the rolling resistance on sand (a fraction of the weight), `grip` the tyres'
# friction slip.
ROAD_TUNING = {
    "car": dict(mass=1200, engineForce=5200, topSpeed=90, maxSteerAngle=35, wheelRadius=0.36, travel=30, drive="rear",
                brake=5.5, engineBrake=2.2, rolling=0.05, grip=1.8),
    "sport": dict(mass=1100, engineForce=6800, topSpeed=120, maxSteerAngle=33, wheelRadius=0.34, travel=25, drive="rear",
                  brake=6.5, engineBrake=1.8, rolling=0.04, grip=2.0),
    "van": dict(mass=1900, engineForce=6400, topSpeed=70, maxSteerAngle=32, wheelRadius=0.4, travel=30, drive="rear",
                brake=4.5, engineBrake=2.4, rolling=0.05, grip=1.7),
    "jeep": dict(mass=1600, engineForce=8000, topSpeed=85, maxSteerAngle=36, wheelRadius=0.46, travel=45, drive="all",
                 brake=6.0, engineBrake=2.6, rolling=0.03, grip=2.6),
    "truck": dict(mass=4200, engineForce=13000, topSpeed=65, maxSteerAngle=34, wheelRadius=0.5, travel=35, drive="rear",
                  brake=4.0, engineBrake=2.6, rolling=0.05, grip=1.7),
}

# page, model file (content/meshes/vehicles/), kind, body collider [w, h, l], cabin collider [w, h, l, z offset]
MODELS = [
    (0, "page01_compact", "car", [1.7, 0.6, 3.9], [1.5, 0.55, 2.0, -0.2]),
    (1, "page02_coupe", "sport", [1.8, 0.5, 4.3], [1.5, 0.45, 1.8, -0.4]),
    (2, "page03_rescue_van", "van", [2.0, 1.1, 4.8], [1.9, 0.7, 1.4, 1.2]),
    (3, "page04_sedan", "car", [1.8, 0.6, 4.5], [1.6, 0.55, 2.3, -0.2]),
    (4, "page05_jet_ski", "jetski", None, None),
    (5, "page06_medic_van", "van", [2.0, 1.2, 5.0], [1.9, 0.7, 1.4, 1.3]),
    (6, "page07_desert_hunter", "jeep", [1.9, 0.8, 4.2], [1.7, 0.7, 2.0, -0.3]),
    (7, "page08_roadster", "sport", [1.8, 0.45, 4.0], [1.4, 0.3, 1.0, -0.6]),
    (8, "page09_speedboat", "speedboat", None, None),
    (9, "page10_estate", "car", [1.8, 0.6, 4.7], [1.6, 0.6, 2.9, -0.5]),
    (10, "page11_desert_safari", "jeep", [2.0, 0.9, 4.5], [1.8, 0.8, 2.6, -0.4]),
    (11, "page12_fire_truck", "truck", [2.4, 1.4, 7.0], [2.3, 0.9, 1.6, 2.4]),
    (12, "page13_patrol_boat", "patrolboat", None, None),
    (13, "page14_grand_tourer", "sport", [1.9, 0.55, 4.8], [1.6, 0.5, 2.2, -0.4]),
]
WATER = {"jetski", "speedboat", "patrolboat"}
VEHICLE_LENGTH = {}  # page -> length of the vehicle, for the zones that must fit it


def glb_wheels(model):
    """The wheel nodes of a vehicle's glTF model (name -> translation), from its JSON chunk."""
    path = os.path.join(CONTENT, "meshes", "vehicles", model + ".glb")
    data = open(path, "rb").read()
    length = struct.unpack("<I", data[12:16])[0]
    gltf = json.loads(data[20:20 + length])
    return {n["name"]: n.get("translation", [0, 0, 0]) for n in gltf["nodes"] if n.get("name", "").startswith("Wheel_")}


def road_vehicle(page, model, kind, body, cabin):
    """The vehicle's physics is primitives (boxes for body and cabin, ray-cast wheels); what is drawn is its
    glTF model, whose wheels the physics wheels stand on, with turning tyres over the model's own."""
    t = ROAD_TUNING[kind]
    w, h, l = body
    model_wheels = glb_wheels(model)
    r = round(model_wheels["Wheel_FL"][1], 3)
    axle = l / 2 - 0.75 - (0.4 if kind == "truck" else 0)
    driven_front = t["drive"] == "all"
    name = "Vehicle%02d" % (page + 1)
    wheels, wheel_objs = [], []
    for wn, front in (("Wheel_FL", True), ("Wheel_FR", True), ("Wheel_RL", False), ("Wheel_RR", False)):
        x, _, z = model_wheels[wn]
        wheels.append({"wheel": "./" + wn, "steered": front, "driven": (not front) or driven_front,
                       "handbrake": not front})
        wheel_objs.append(obj(wn, pos=[round(x, 3), r, round(z, 3)], children=[obj("Tyre", rot=[0, 0, 90], comps=[
            mesh("cylinder", [2 * r + 0.03, 0.3, 2 * r + 0.03], "Tyre")])]))
    t = dict(t, wheelRadius=r)
    body_y = r + 0.2 + h / 2
    parts = [
        obj("Model", comps=[comp("MeshRenderer", mesh="named", meshName="vehicles/" + model, material="Default")]),
        obj("Body", tag="PlayerCar", pos=[0, body_y, 0], comps=box([w, h, l], None)),
        obj("Cabin", tag="PlayerCar", pos=[0, body_y + h / 2 + cabin[1] / 2, cabin[3]], comps=box(cabin[:3], None)),
    ]
    # Wheel spray (dust on land, water in the sea) from a trigger between the rear wheels.
    parts.append(obj("WheelSpray", tag="PlayerCar", pos=[0, r, -axle], comps=[
        comp("BoxCollider", isTrigger=True, size=[w, 0.4, 0.6]),
        comp("WheelTriggers", dustParticles="./Dust", waterParticles="./Spray")], children=[
        obj("Dust", active=False, comps=[
            comp("ParticleEffect", rate=30, lifetime=1.2, speed=1.5, size=0.6, startColour=[0.85, 0.75, 0.55, 0.6],
                 endColour=[0.85, 0.75, 0.55, 0], worldSpace=True, maxParticles=60),
            comp("AudioSource", enabled=False, fields={"clip": "enginehum", "loop": True, "volume": 0.2})]),
        obj("Spray", active=False, comps=[
            comp("ParticleEffect", rate=50, lifetime=0.8, speed=3, size=0.4, startColour=[1, 1, 1, 0.8],
                 endColour=[1, 1, 1, 0], worldSpace=True, maxParticles=60),
            comp("AudioSource", enabled=False, fields={"clip": "splash", "loop": True, "volume": 0.3})])]))
    VEHICLE_LENGTH[page] = l
    tuning = {"engineForce": t["engineForce"], "reverseForce": t["engineForce"] * 0.6,
              "brakeForce": t["mass"] * t["brake"], "handbrakeForce": t["mass"] * 7, "rollingBrakeForce": t["mass"] / 4,
              "engineBrakeForce": t["mass"] * t["engineBrake"], "rollingResistance": t["rolling"], "restHoldSpeed": 2,
              "topSpeed": t["topSpeed"], "reverseTopSpeed": 20, "maxSteerAngle": t["maxSteerAngle"],
              "highSpeedSteerAngle": 8, "steerSpeed": 3, "wheelRadius": r, "suspensionRestLength": 0.35,
              "suspensionStiffness": 30 if kind != "jeep" else 24, "suspensionCompression": 4.4,
              "suspensionDamping": 2.3, "maxSuspensionTravelCm": t["travel"], "maxSuspensionForce": t["mass"] * 50,
              "frictionSlip": t["grip"], "rollInfluence": 0.1}
    return obj(name, tag="Player", comps=[
        comp("RigidBody", mass=t["mass"], drag=0.05, angularDrag=0.5, centerOfMass=[0, body_y - 0.1, 0.1]),
        comp("AudioSource", clip="enginehum", loop=True, playOnAwake=True, volume=0.6),
        comp("VehicleController", engineSound=".", idlePitch=0.6, topPitch=1.6, tuning=tuning, wheels=wheels),
        comp("VehicleKeyInput"),
        comp("FireworkScript", sound=["celebration"]),
        comp("TriggerGameOver"),
        comp("SinkInSea")], children=parts + wheel_objs)


WATER_VALUES = {
    # mass, minY, maxSpeed, maxSpeedAngle, jumpForce, sizeFactor, isBoat, hull [w, h, l], cabin or seat
    "jetski": (150, 0.2, 40, -3, 37500, 1.0, False, [0.9, 0.6, 2.6], [0.5, 0.3, 1.0]),
    "speedboat": (700, 0.3, 34, -2, 0, 0.85, True, [2.0, 0.9, 5.0], [1.6, 0.6, 1.6]),
    "patrolboat": (1400, 0.35, 28, -2, 0, 0.9, True, [2.6, 1.1, 7.0], [2.0, 1.2, 2.4]),
}


def water_vehicle(page, model, kind):
    mass, min_y, speed, angle, jump, size_factor, is_boat, hull, top = WATER_VALUES[kind]
    VEHICLE_LENGTH[page] = hull[2]
    # Drawn as its glTF model; the physics is the hull's box (and a boat's cabin).
    parts = [obj("Model", comps=[comp("MeshRenderer", mesh="named", meshName="vehicles/" + model, material="Default")]),
             obj("Hull", tag="PlayerCar", pos=[0, hull[1] / 2 + 0.05, 0], comps=box(hull, None))]
    if is_boat:
        parts.append(obj("Cabin", tag="PlayerCar", pos=[0, hull[1] + top[1] / 2, -0.4], comps=box(top, None)))
    parts.append(obj("Effects", comps=[comp("AudioSource", playOnAwake=False, volume=0.9)]))
    parts.append(obj("Wake", pos=[0, 0.1, -hull[2] / 2 - 0.2], comps=[
        comp("ParticleEffect", rate=30 if not is_boat else 40, lifetime=1.0, speed=2, size=0.5,
             startColour=[1, 1, 1, 0.8], endColour=[1, 1, 1, 0], worldSpace=True)]))
    # The craft's on-screen controls travel with it: the level's copy of the craft gets controls bound to
    # itself (references inside a copied template point into the copy).
    root = "/Vehicle%02d" % (page + 1)
    bind = lambda forward: {"PressBindings": {
        "onPress": [{"target": root, "component": "JetSki", "operation": "Move", "bool": forward}],
        "onRelease": [{"target": root, "component": "JetSki", "operation": "StopMoving"}]}}
    parts.append({"prefab": "prefabs/hud/WaterHud.json", "name": "Controls", "overrides": {
        "Forward": {"components": bind(True)}, "Reverse": {"components": bind(False)}}})
    return obj("Vehicle%02d" % (page + 1), tag="Player", comps=[
        comp("RigidBody", mass=mass, drag=0.1, angularDrag=20),
        comp("AudioSource", clip="enginehum", loop=True, playOnAwake=True, volume=0.7, pitch=0.5 if is_boat else 1),
        comp("JetSki", minY=min_y, maxSpeed=speed, maxSpeedAngle=angle, jumpForce=jump, sizeFactor=size_factor,
             jumpSound="jump", hitSound="splash" if is_boat else "landing", effectAudio="./Effects", isBoat=is_boat),
        comp("VehicleKeyInput"),
        comp("FireworkScript", sound=["celebration"]),
        comp("TriggerGameOverBoat")], children=parts)


def vehicle_prefabs():
    for page, model, kind, body, cabin in MODELS:
        if kind in WATER:
            v = water_vehicle(page, model, kind)
        else:
            v = road_vehicle(page, model, kind, body, cabin)
        emit("prefabs/vehicles/models/%s.json" % model, {"objects": [v]})


# ----------------------------------------------------------------------------------------------------------
# The levels. Each entry: scene index -> mission. Goal lists are (x, z) on the ground (or the sea).
#
#   chain:  checkpoints driven in order (a CheckPoints course), then the final destination
#   route:  a checkpoint sequence (mycheckpoints) of gates ("gate"), pickup zones ("pickup", with who is
#           picked up: "patient" hidden, "rescue" seated in the vehicle, "keys" handed over) and the final
#           zone ("park", where the stay clears the level)
#   deliver: a chain of destinations (children of the PlayerControl), the last one clears the level

LEVELS = {
    1: dict(kind="chain", time=60, points=[(0, 20), (30, 35), (60, 20), (60, -20)], final=(30, -40)),
    2: dict(kind="chain", time=90, points=[(-30, 10), (-60, -10), (-30, -40), (20, -50), (60, -30)], final=(110, -20)),
    3: dict(kind="route", timed=False, opening=True, steps=[("pickup", (-20, 20), "keys"), ("park", (-70, 30))]),
    4: dict(kind="chain", points=[(20, 30), (70, 20), (120, 0), (110, -40)], final=(60, -30)),
    5: dict(kind="route", steps=[("gate", (50, -10)), ("gate", (110, -20)), ("park", (130, -22))],
            props=[("brokencar", 130, -35, 90)]),
    6: dict(kind="chain", points=[(-30, 30), (-80, 0), (-120, -30), (-60, -40), (0, -30)], final=(40, 0)),
    7: dict(kind="route", steps=[("gate", (10, 30)), ("pickup", (20, 55), "patient"), ("park", (50, 44))]),
    8: dict(kind="route", steps=[("gate", (60, 10)), ("gate", (130, 20)), ("pickup", (140, 62), "rescue"),
                                 ("gate", (110, 20)), ("park", (50, 44))], props=[("wreck", 140, 73, 30)]),
    9: dict(kind="chain", points=[(-40, 40), (0, 55), (60, 30), (120, 20)], final=(120, -20)),
    10: dict(kind="chain", points=[(40, 20), (80, 0), (40, -40), (-20, -40), (-60, 0)], final=(-30, 10)),
    11: dict(kind="chain", timed=False, points=[(-20, 40), (-70, 50), (-130, 55), (-100, -40)], final=(-60, -30)),
    12: dict(kind="route", time=120, opening=True, steps=[("pickup", (-20, 20), "keys"), ("park", (-58, 30))]),
    13: dict(kind="chain", timed=False, points=[(70, 180), (20, 220), (90, 250), (130, 200)], final=(80, 160)),
    14: dict(kind="route", steps=[("gate", (40, 190)), ("pickup", (-60, 250), "rescue"), ("park", (20, 135))],
             props=[("buoy", -60, 262, 0)]),
    15: dict(kind="deliver", points=[(0, 220), (-150, 270)]),
    16: dict(kind="route", steps=[("gate", (-60, 0)), ("pickup", (-120, 10), "patient"), ("gate", (-20, -20)),
                                  ("park", (100, 30))]),
    17: dict(kind="route", steps=[("gate", (0, -40)), ("pickup", (0, -68), "rescue"), ("gate", (20, 10)),
                                  ("park", (50, 44))]),
    18: dict(kind="route", steps=[("gate", (-10, 30)), ("pickup", (20, 55), "patient"), ("park", (50, 44))]),
    19: dict(kind="chain", points=[(-40, -30), (-80, -100), (0, -120), (80, -100), (60, -30)], final=(0, 0)),
    20: dict(kind="chain", points=[(-40, -20), (-70, -40)], final=(-90, -38)),
    21: dict(kind="route", steps=[("gate", (-20, 10)), ("gate", (-50, 10)), ("park", (-82, 30))]),
    22: dict(kind="chain", points=[(-50, -10), (-110, 20), (-60, 50), (0, 40), (70, 10)], final=(120, 0)),
    23: dict(kind="route", opening=True, steps=[("pickup", (-20, 20), "keys"), ("park", (-82, 30))]),
    24: dict(kind="chain", timed=False, points=[(30, -40), (40, -110), (-40, -130), (-90, -80)], final=(-40, -20)),
    25: dict(kind="chain", points=[(150, 300)], final=(80, 150)),
    26: dict(kind="deliver", points=[(-60, 200), (-150, 270)]),
    27: dict(kind="route", rain=True, steps=[("gate", (20, 180)), ("pickup", (-30, 130), "rescue"),
                                             ("gate", (60, 260)), ("park", (120, 160))]),
    28: dict(kind="chain", timed=False, points=[(0, 20), (-40, 30), (-60, 0)], final=(-40, -30)),
    29: dict(kind="chain", timed=False, points=[(40, 10), (70, 30), (20, 45), (-60, 45)], final=(-100, 10)),
    30: dict(kind="route", opening=True, steps=[("pickup", (-20, 20), "keys"), ("park", (-70, 30))]),
    31: dict(kind="chain", points=[(50, -40), (100, -110), (0, -140), (-100, -110), (-50, -30)], final=(0, 20)),
    32: dict(kind="chain", points=[(-30, -30), (-60, -20)], final=(-90, -36)),
    33: dict(kind="route", opening=True, steps=[("pickup", (-20, 20), "keys"), ("park", (-58, 30))]),
    34: dict(kind="route", fire="campfire", steps=[("gate", (-60, 20)), ("park", (-110, 44))]),
    35: dict(kind="route", fire="tower", steps=[("gate", (0, -40)), ("park", (0, -66))]),
    36: dict(kind="route", fire="camp", steps=[("gate", (-20, 30)), ("park", (-40, 50))]),
    37: dict(kind="chain", points=[(100, 190), (60, 260), (10, 300)], final=(40, 320), props=[("seawreck", 40, 337, 60)]),
    38: dict(kind="route", steps=[("gate", (120, 200)), ("gate", (0, 200)), ("park", (-40, 108))]),
    39: dict(kind="route", steps=[("gate", (20, 200)), ("pickup", (-80, 240), "rescue"), ("park", (-40, 108))],
             props=[("buoy", -80, 252, 0)]),
    40: dict(kind="route", opening=True, steps=[("pickup", (-20, 20), "keys"), ("pickup", (-82, 30), "drop"),
                                                ("pickup", (0, 30), "keys"), ("park", (-58, 30))]),
    41: dict(kind="chain", rain=True, points=[(-30, 30), (-100, 40), (-60, -30), (30, -40), (90, 0)], final=(60, 30)),
    42: dict(kind="deliver", points=[(40, -20), (90, -40)]),
}

def page_of(i):
    return (i - 1) // 3


def level_int(i):
    return (i - 1) % 3 + 1


def level_price(i):
    return 500 + 250 * page_of(i) + 100 * (level_int(i) - 1)


def is_water(i):
    return MODELS[page_of(i)][2] in WATER


def start_of(i):
    if is_water(i):
        return (70, 140, 0)
    if LEVELS[i].get("opening"):
        return PLACES["podium"]
    return PLACES["start"]


def goals_of(spec):
    if spec["kind"] == "chain":
        return [("gate", p) for p in spec["points"]] + [("final", spec["final"])]
    if spec["kind"] == "deliver":
        return [("dest", p) for p in spec["points"]]
    return [(s[0], s[1]) for s in spec["steps"]]


def segment_clear(a, b, clearance):
    """The first prop whose footprint the straight drive from a to b passes within `clearance` of."""
    ax, az = a
    bx, bz = b
    for x, z, r, name in FOOTPRINTS:
        dx, dz = bx - ax, bz - az
        n = dx * dx + dz * dz
        t = 0 if n == 0 else max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / n))
        px, pz = ax + t * dx, az + t * dz
        if math.hypot(x - px, z - pz) < r + clearance:
            return name
    return None


LEVEL_PROPS = {
    # kind: footprint radius
    "brokencar": 3.0, "wreck": 3.0, "buoy": 1.5, "seawreck": 4.0,
}


def level_prop(kind, x, z, heading, n):
    if kind == "buoy":
        return obj("Buoy%d" % n, pos=[x, 0, z], comps=[comp("SphereCollider", radius=1.2),
                                                      mesh("sphere", [2.4, 2.4, 2.4], "PaintOrange")])
    y = 0.0 if kind == "seawreck" else height(x, z)
    roll = {"wreck": 170, "seawreck": 20}.get(kind, 0)
    parts = [obj("Body", pos=[0, 0.75, 0], rot=[0, 0, roll], comps=box([1.8, 0.9, 4.2], "PaintGrey")),
             obj("Cabin", pos=[0, 1.45, -0.2], comps=[mesh("box", [1.6, 0.55, 2.2], "Glass")])]
    if kind == "brokencar":
        parts.append(obj("Hood", pos=[0, 1.6, 1.6], rot=[-60, 0, 0], comps=[mesh("box", [1.6, 0.05, 1.2], "PaintGrey")]))
    if kind in ("wreck", "seawreck"):
        parts.append({"prefab": "prefabs/world/Fire.json", "name": "Smoke", "transform": {"position": [0, 1.5, 0]},
                      "overrides": {"Flames": {"active": False}}})
    return obj({"brokencar": "BrokenCar", "wreck": "Wreck", "seawreck": "Wreck"}[kind] + str(n),
               pos=[x, y, z], rot=[0, heading, 0], children=parts)


def validate(i, spec):
    problems = []
    saved = list(FOOTPRINTS)
    for kind, x, z, _ in spec.get("props", []):
        FOOTPRINTS.append((x, z, LEVEL_PROPS[kind], kind))
    pos = start_of(i)[:2]
    water = is_water(i)
    for step, p in goals_of(spec):
        hit = segment_clear(pos, p, 4.0 if not water else 8.0)
        if hit:
            problems.append("Level%d: the drive from %s to %s passes %s" % (i, pos, p, hit))
        h = height(*p)
        if water and h > -2.5:
            problems.append("Level%d: %s at %s is not over open water (ground at %.1f)" % (i, step, p, h))
        if not water and (h < -0.2 or p[1] > 80):
            problems.append("Level%d: %s at %s is not on land" % (i, step, p))
        pos = p
    FOOTPRINTS[:] = saved
    return problems


def route_length(i, spec):
    pos, total = start_of(i)[:2], 0.0
    for _, p in goals_of(spec):
        total += math.hypot(p[0] - pos[0], p[1] - pos[1])
        pos = p
    return total


def load_times():
    """The autopilot's time of each level, in game seconds, as the last --times run measured it."""
    if not os.path.exists(TIMES_FILE):
        return {}
    return {int(k): float(v) for k, v in json.load(open(TIMES_FILE)).items()}


TIMES = load_times()


def star_times(i):
    """(two-star, three-star) times of level i in whole seconds: the third star for a drive as steady as
    the autopilot's with a little room, the second for one half as long again; (0, 0) before any
    --times run, which `shoreline check` refuses."""
    t = TIMES.get(i)
    if t is None:
        return 0, 0
    three = int(math.ceil(t * 1.15 + 2.0))
    two = int(math.ceil(t * 1.6 + 5.0))
    return two, three


def measure_times(shoreline):
    """Plays every level with the playtest and keeps each one's time; False when one is not cleared."""
    import re
    import subprocess
    run = subprocess.run([shoreline, "playtest"], capture_output=True, text=True)
    times = {}
    for line in run.stdout.splitlines():
        m = re.match(r"^Level(\d+)\s+cleared\s+([\d.]+) s", line)
        if m:
            times[int(m.group(1))] = float(m.group(2))
    missing = [i for i in range(1, 43) if i not in times]
    if run.returncode != 0 or missing:
        print(run.stdout + run.stderr, file=sys.stderr)
        print("levelgen: the playtest did not clear levels %s; the times stay as they were" % missing, file=sys.stderr)
        return False
    with open(TIMES_FILE, "w") as f:
        f.write(json.dumps({str(i): times[i] for i in range(1, 43)}, indent=1) + "\n")
    TIMES.clear()
    TIMES.update(times)
    return True


def level_time(i, spec):
    """Room for a careful driver: about twice the time of a steady drive, whole ten seconds."""
    water = is_water(i)
    speed = 6.0 if not water else 8.0   # m/s over the course, with the slowing down at each goal
    goals = goals_of(spec)
    stays = sum(4.0 if s == "pickup" else 1.5 for s, _ in goals if s in ("pickup", "park"))
    turns = 3.0 * len(goals)
    t = 2.0 * (route_length(i, spec) / speed + stays + turns) + 20.0
    return int(math.ceil(t / 10.0) * 10)


def checkpoint_marker(size, material="RedMarker"):
    return obj("Marker", pos=[0, -0.9, 0], comps=[mesh("cylinder", [size, 0.2, size], material, shadows=False)])


def icon(name, x):
    return obj(name, comps=[comp("RectTransform", anchorMin=[0.5, 1], anchorMax=[0.5, 1], anchoredPosition=[x, -104],
                                 sizeDelta=[28, 28]),
                            comp("Image", sprite="CheckpointIcon", color=[1, 0, 0, 1], raycastTarget=False)])


def mission_hud(icons, i):
    """The level's mission HUD (content/prefabs/hud/MissionHud.json) with its row of checkpoint icons."""
    return {"prefab": "prefabs/hud/MissionHud.json", "children": [
        obj("Icons", comps=[comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])],
            children=[icon("Icon%d" % k, (k - (icons - 1) / 2) * 36) for k in range(icons)])]}


def mission_hud_prefab():
    """The parts of the mission HUD every level shares: the zone filler, the black-out and the minimap."""
    emit("prefabs/hud/MissionHud.json", {"objects": [obj("MissionHud", comps=[
        comp("Canvas", sortingOrder=3, referenceResolution=[1280, 720], matchWidthOrHeight=0.5)], children=[
        obj("Parking", comps=[comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5],
                                   anchoredPosition=[0, -120], sizeDelta=[160, 24]),
                              comp("Image", type=1, fillAmount=0, color=[0.2, 1, 0.2, 0.9], raycastTarget=False)]),
        obj("Black", comps=[comp("RectTransform"), comp("Image", color=[0, 0, 0, 0], raycastTarget=False),
                            comp("Animator", controller=BLACK_CONTROLLER)]),
        # The way to the current goal: a beacon on it and a pointer at the edge of the view (GoalGuide).
        obj("Guide", comps=[comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                            comp("GoalGuide", miniMap="../Minimap/Window/Map", pointer="./GoalPointer",
                                 arrow="./GoalPointer/Arrow", distance="./GoalPointer/Distance",
                                 beaconTemplate={"prefab": "prefabs/hud/GoalBeacon.json"})], children=[
            obj("GoalPointer", comps=[comp("RectTransform", anchorMin=[0, 0], anchorMax=[0, 0], sizeDelta=[120, 110])],
                children=[
                    obj("Arrow", comps=[comp("RectTransform", sizeDelta=[56, 56]),
                                        comp("Image", sprite="EdgePointer", color=[1, 0.6, 0.1, 1], raycastTarget=False)]),
                    obj("Distance", comps=[comp("RectTransform", anchoredPosition=[0, -52], sizeDelta=[110, 40]),
                                           comp("Image", sprite="ButtonFace", color=[0, 0, 0, 0.6], raycastTarget=False),
                                           comp("Text", text="", fontSize=24, alignment=4, color=[1, 1, 1, 1],
                                                raycastTarget=False)])])]),
        # The minimap: a window under the pause button showing the map made by tools/mapgen round the player.
        # MiniMapRadar keeps the player at (va - vs / 2) of the window's own space: with the window's centre
        # as its pivot, half its size up and right of its corner, that is the window's centre.
        obj("Minimap", comps=[comp("RectTransform", anchorMin=[1, 1], anchorMax=[1, 1], anchoredPosition=[-120, -232],
                                   sizeDelta=[200, 200])], children=[
          obj("Window", comps=[comp("RectTransform", anchorMin=[0, 0], anchorMax=[0, 0], anchoredPosition=[100, 100],
                                    sizeDelta=[200, 200]),
                               comp("Image", color=[0.05, 0.2, 0.3, 1], raycastTarget=False), comp("Mask")], children=[
            obj("Map", comps=[comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5],
                                   sizeDelta=[MAP_UNITS, MAP_UNITS]),
                              comp("Image", sprite="MiniMap", raycastTarget=False),
                              comp("MiniMapRadar", playerIcon="./PlayerIcon", dummyIcon="./Probe", viewArea="..",
                                   maskRect="..", terrainScale=[MAP_METRES, MAP_METRES], cirularView=False,
                                   invertX_Axis=False, invertY_Axis=False,
                                   targets=[{"transform": None, "icon": "../TargetIcon"}])], children=[
                # World (0, 0) lies at the icons' anchor, a quarter up the map (see tools/mapgen).
                obj("PlayerIcon", comps=[comp("RectTransform", anchorMin=[0.5, MAP_ORIGIN], anchorMax=[0.5, MAP_ORIGIN],
                                              sizeDelta=[30, 30]),
                                         comp("Image", sprite="PlayerArrow", color=[0.2, 0.75, 1, 1], raycastTarget=False)]),
                obj("Probe", comps=[comp("RectTransform", anchorMin=[0.5, MAP_ORIGIN], anchorMax=[0.5, MAP_ORIGIN],
                                         sizeDelta=[16, 16]), comp("Image", color=[1, 1, 1, 0], raycastTarget=False)])]),
            obj("TargetIcon", comps=[comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5],
                                          sizeDelta=[30, 30]),
                                     comp("Image", sprite="TargetMarker", color=[1, 0.85, 0.1, 1], raycastTarget=False)])])])])]})


# The minimap: the map image covers MAP_METRES square of the world, drawn MAP_UNITS wide; world (0, 0) lies
# at MAP_ORIGIN of its height (the island reaches further north, over the sea, than south).
MAP_METRES = 800
MAP_UNITS = 1000
MAP_ORIGIN = 0.25


BLACK_CONTROLLER = {"parameters": [{"name": "Start", "type": "bool"}, {"name": "BlackStop", "type": "bool"}],
                    "layers": [{"name": "Base", "default": "Clear", "states": [
                        {"name": "Clear", "clip": {"length": 0.1, "curves": [
                            {"path": "", "property": "color", "keys": [[0, [0, 0, 0, 0]]]}]}},
                        {"name": "Dark", "clip": {"length": 0.1, "curves": [
                            {"path": "", "property": "color", "keys": [[0, [0, 0, 0, 1]]]}]}}],
                        "transitions": [
                            {"from": "Clear", "to": "Dark", "conditions": [{"parameter": "Start", "is": True},
                                                                           {"parameter": "BlackStop", "is": False}]},
                            {"from": "Dark", "to": "Clear", "conditions": [{"parameter": "BlackStop", "is": True}]}]}]}


def ground_y(i, p):
    return SEA_LEVEL if is_water(i) else height(*p)


def person(name, pos, active=True, seated=False):
    """A figure of primitives standing (or sitting) at pos; it carries no collider."""
    return obj(name, pos=pos, active=active, children=[
        obj("Legs", pos=[0, 0.45 if not seated else 0.3, 0], comps=[mesh("box", [0.35, 0.9 if not seated else 0.4, 0.25], "Cloth")]),
        obj("Torso", pos=[0, 1.2 if not seated else 0.8, 0], comps=[mesh("box", [0.45, 0.6, 0.25], "Cloth")]),
        obj("Head", pos=[0, 1.65 if not seated else 1.25, 0], comps=[mesh("sphere", [0.25, 0.25, 0.25], "Skin")])])


def level_scene(i, spec):
    page = page_of(i)
    model = MODELS[page][1]
    water = is_water(i)
    length = VEHICLE_LENGTH[page]
    sx, sz, heading = start_of(i)
    level_children = [obj("Start", pos=[sx, ground_y(i, (sx, sz)) + (0.6 if not water else 0.3), sz],
                          rot=[0, heading, 0])]
    timed = spec.get("timed", True)
    icons = 0
    destinations = []
    extra = []
    zone_size = max(10.0, round(length + 4.5))  # the whole vehicle fits with room on every side
    gate_size = 10.0 if not water else 16.0

    def gy(p):
        return ground_y(i, p) + 1.0

    if spec["kind"] == "chain":
        cps = []
        for k, p in enumerate(spec["points"]):
            cps.append(obj("CP%d" % k, pos=[p[0], gy(p), p[1]], comps=[
                comp("BoxCollider", isTrigger=True, size=[gate_size, 4, gate_size]), comp("Checkpoint")],
                children=[checkpoint_marker(gate_size)]))
        icons = len(cps)
        fx, fz = spec["final"]
        destinations.append(obj("Finish", pos=[fx, gy((fx, fz)), fz], comps=[
            comp("BoxCollider", isTrigger=True, size=[gate_size, 4, gate_size]), comp("DestinationScript", next=None)],
            children=[checkpoint_marker(gate_size, "GreenMarker")]))
        level_children.append(obj("Course", comps=[comp("CheckPoints", checkPoints=["./CP%d" % k for k in range(len(cps))],
                                                        greenMaterial="GreenMarker", RedMaterial="RedMarker",
                                                        levelClear="/Level/Player/Finish", Mid_level_point=None,
                                                        checkPointsIcons=["/MissionHud/Icons/Icon%d" % k for k in range(icons)])],
                                  children=cps))
    elif spec["kind"] == "deliver":
        n = len(spec["points"])
        for k, p in enumerate(spec["points"]):
            destinations.append(obj("D%d" % k, pos=[p[0], gy(p), p[1]], comps=[
                comp("BoxCollider", isTrigger=True, size=[gate_size, 4, gate_size]),
                comp("DestinationScript", next=("../D%d" % (k + 1)) if k + 1 < n else None)],
                children=[checkpoint_marker(gate_size, "GreenMarker")]))
        icons = 1
    else:
        steps = []
        for k, step in enumerate(spec["steps"]):
            what, p = step[0], step[1]
            pos = [p[0], gy(p), p[1]]
            if what == "gate":
                steps.append(obj("Gate%d" % k, pos=pos, comps=[
                    comp("BoxCollider", isTrigger=True, size=[gate_size, 4, gate_size]), comp("Subcheckpoint")],
                    children=[checkpoint_marker(gate_size)]))
                continue
            fields = dict(parkingImage="/MissionHud/Parking", blackImage="/MissionHud/Black")
            if what == "pickup":
                who = step[2]
                # The person waits beside the zone, out of the vehicle's way.
                wx, wz = p[0] + zone_size / 2 + 1.5, p[1]
                wy = ground_y(i, (wx, wz)) if not water else 0.2
                pname = ("Customer%d" if who == "keys" else "Person%d") % k
                if who != "drop":  # a car left in its bay: nobody waits there
                    extra.append(person(pname, [wx, wy, wz]))
                    fields["pickUpPatient"] = "/Level/%s" % pname
                if who == "drop":
                    pass
                elif who == "rescue":
                    fields["rescueMission"] = True
                    fields["sittingBackObject"] = "/Level/Seated%d" % k
                    extra.append(person("Seated%d" % k, [wx, wy, wz], active=False, seated=True))
                else:
                    fields["ambulanceMission"] = True
            else:
                fields["oneWay"] = True
            steps.append(obj(("Pickup%d" if what == "pickup" else "Zone%d") % k, pos=pos, comps=[
                comp("BoxCollider", isTrigger=True, size=[zone_size, 4, zone_size]),
                comp("Subcheckpoint", Mid_Level_Checkpoint=True), comp("LevelClear", **fields)],
                children=[checkpoint_marker(zone_size)]))
        icons = len(steps)
        level_children.append(obj("Route", comps=[
            comp("AudioSource"),
            comp("mycheckpoints", greenMaterial="GreenMarker", RedMaterial="RedMarker",
                 checkPointsIcons=["/MissionHud/Icons/Icon%d" % k for k in range(icons)])], children=steps))
    opening = spec.get("opening")
    if opening:
        level_children.append(valet_opening(sx, sz))
    level_children.append(obj("Player", active=False if opening else None, comps=[comp("PlayerControl", playerCar=[{"prefab": "prefabs/vehicles/models/%s.json" % model}],
                                                   playerPosition="/Level/Start", camera_Vehicle="/Camera",
                                                   miniMap="/MissionHud/Minimap/Window/Map")],
                              children=destinations))
    level_children += extra
    for n, (kind, x, z, heading) in enumerate(spec.get("props", [])):
        level_children.append(level_prop(kind, x, z, heading, n + 1))
    fire = spec.get("fire")
    if fire:
        fx, fz, _ = PLACES[fire]
        fire_at = {"campfire": (fx, fz), "tower": (fx, fz + 3), "camp": (fx, fz)}[fire]
        level_children.append({"prefab": "prefabs/world/Fire.json", "name": "Fire",
                               "transform": {"position": [fire_at[0], height(*fire_at), fire_at[1]]}})
        if fire == "campfire":
            level_children.append(obj("Camp", pos=[fx, height(fx, fz + 8), fz + 8], children=[
                {"prefab": "prefabs/world/Hut.json", "name": "Tent", "transform": {"scale": [0.7, 0.6, 0.7]}}]))
    objects = [{"prefab": "prefabs/world/BeachIsland.json"}]
    # Rain falls round the follow camera, wherever the vehicle goes.
    rain = [{"prefab": "prefabs/world/Rain.json", "transform": {"position": [0, 14, 12]}}] if spec.get("rain") else None
    objects += [
        obj("Level", children=level_children),
        obj("Camera", pos=[sx, 4, sz - 8], comps=[comp("Camera", isMain=True), comp("VehicleCamera")], children=rain),
        # A water craft brings its own controls (see water_vehicle).
        {"prefab": "prefabs/vehicles/DriveControls.json"} if not water else None,
        {"prefab": "prefabs/hud/LevelHud.json", "overrides": {".": {"components": {"GamePlayControl": {
            "level_int": level_int(i), "LevelPrice": level_price(i), "timedLevel": timed,
            "levelTime": spec.get("time", level_time(i, spec)) if timed else 0,
            "animatedMission": bool(opening)},
            "LevelRecord": {"twoStarTime": star_times(i)[0], "threeStarTime": star_times(i)[1]}}}}},
        mission_hud(icons, i),
        # The ghost of the player's best run of this level: see-through, renderers only.
        obj("Ghost", comps=[comp("GhostRun", record="/LevelHud", setup="/Level/Player",
                                 material={"colour": [0.6, 0.9, 1.0, 0.25], "renderQueue": 3000})]),
        obj("Manager", comps=[comp("GameManager"), comp("takeScreenShot")]),
        # The developer's test controls: a test clear of the level without driving it.
        obj("TestControls", comps=[comp("testmanager", Next_btn="/TestClear/NextBtn", Garage_btn="/TestClear/GarageBtn",
                                        Gameplay_menu="/LevelHud/Gameplay", Level_Clear_menu="/TestClear",
                                        level_int=level_int(i), LevelPrice=level_price(i))]),
        {"prefab": "prefabs/hud/TestClear.json", "active": False},
    ]
    return {"objects": [o for o in objects if o is not None]}


def valet_opening(x, z):
    """A customer's car rolls up to the valet stand; at its end the keys change hands, the drivable car
    (the level's vehicle set-up, inactive until then) takes its place and the countdown starts."""
    def figure(name, pos, heading):
        return {"prefab": "prefabs/missions/Figure.json", "name": name,
                "transform": {"position": pos, "rotation": [0, heading, 0]}}
    clip = {"length": 4, "curves": [
        {"path": "TrafficCar", "property": "position", "keys": [[0, [0, 0.05, -30]], [3, [0, 0.05, 0]]]},
        {"path": "OpeningCamera", "property": "position", "keys": [[0, [8, 3, -20]], [3, [6, 2.5, 4]], [4, [5, 2, 5]]]},
        {"path": "ValetCrew/Valet", "property": "position", "keys": [[0, [2.5, 0, 2]], [3, [2.5, 0, 2]], [4, [1.4, 0, 0.5]]]}],
        "events": [{"time": 4, "operation": "valetMissionFunction"}]}
    controller = {"parameters": [], "layers": [{"name": "Base", "default": "HandOver", "states": [
        {"name": "HandOver", "clip": clip}, {"name": "Done"}],
        "transitions": [{"from": "HandOver", "to": "Done", "exitTime": 1}]}]}
    return obj("Opening", pos=[x, height(x, z), z], comps=[
        comp("AnimationControl", Camera1="./OpeningCamera", Camera2="/Camera", GamePlayControl="/LevelHud/Gameplay",
             gameMenuManager="/LevelHud/Menus", trafficCar="./TrafficCar", OriginalCar="/Level/Player",
             valetObject="./ValetCrew"),
        comp("Animator", controller=controller)], children=[
        obj("OpeningCamera", pos=[8, 3, -20], rot=[10, -20, 0], comps=[comp("Camera")]),
        obj("TrafficCar", pos=[0, 0.05, -30], children=[
            obj("Body", pos=[0, 0.55, 0], comps=[mesh("box", [1.8, 0.6, 4.2], "PaintGrey")]),
            obj("Cabin", pos=[0, 1.1, -0.2], comps=[mesh("box", [1.6, 0.55, 2.2], "Glass")])]),
        obj("ValetCrew", children=[figure("Valet", [2.5, 0, 2], -90), figure("Owner", [3.5, 0, 2], 90),
                                   obj("Podium", pos=[4, 0.5, 4], comps=[mesh("box", [0.6, 1, 0.6], "Wood")])])])


def free_roam(name, material, hills, seed):
    """A free-roam world: the front end's free-roam location (its vehicle set-up, camera and controls) on a
    field of hills instead of its flat box, with rocks and palms to steer round."""
    samples = 33
    rows = []
    for j in range(samples):
        row = []
        for i in range(samples):
            x, z = i / (samples - 1), j / (samples - 1)
            d = math.hypot(x - 0.5, z - 0.5)
            h = hills * (0.5 + 0.5 * math.sin(6.0 * x + seed) * math.cos(5.0 * z + seed)) * min(1.0, d * 2.5)
            row.append(int(round(min(1.0, max(0.0, h / 20.0)) * 65535)))
        rows.append(row)
    emit("heightfields/%s.png" % name.lower(), png16(samples, rows))
    dressing = []
    for k in range(12):
        a = seed + k * 2.1
        r = 60 + 11 * k
        x, z = round(r * math.cos(a), 1), round(r * math.sin(a), 1)
        if name == "Valley":
            dressing.append({"prefab": "prefabs/world/PalmTree.json", "name": "Palm%d" % (k + 1),
                             "transform": {"position": [x, 0, z]}})
        else:
            dressing.append(obj("Rock%d" % (k + 1), pos=[x, 0, z], rot=[0, k * 37 % 360, 0],
                                comps=box([4, 3 + k % 3, 5], "Rock")))
    return {"objects": [
        {"prefab": "prefabs/frontend/FreeRoam.json", "name": name,
         "overrides": {"Ground": {"active": False}},
         "children": [
             obj("Hills", pos=[-200, 0, -200], tag="Terrain", comps=[
                 comp("TerrainCollider", heightsFile="heightfields/%s.png" % name.lower(), size=[400, 20, 400]),
                 comp("MeshRenderer", mesh="heightfield", meshName=name.lower(), size=[400, 20, 400],
                      material=material)])] + dressing}]}


KIND_WORDS = {"chain": "checkpoint chain, then the final destination", "deliver": "destination chain",
              "route": "checkpoint sequence"}


def level_table():
    """The table of levels for docs/levels.md, between its two markers."""
    lines = ["| scene | page | vehicle | mission | goals | timed | levelTime | LevelPrice | autopilot | stars 2, 3 | opening, dressing |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    for i in range(1, 43):
        spec = LEVELS[i]
        goals = []
        for step, p in goals_of(spec):
            goals.append({"gate": "gate", "final": "finish", "dest": "destination", "park": "final zone",
                          "pickup": "pickup"}[step])
        timed = spec.get("timed", True)
        extras = [w for w, on in (("valet opening", spec.get("opening")), ("rain", spec.get("rain")),
                                  ("fire and smoke", spec.get("fire"))) if on]
        extras += [k for k, _, _, _ in spec.get("props", [])]
        two, three = star_times(i)
        lines.append("| %d | %d | %s | %s | %s | %s | %s | %d | %s | %s | %s |" % (
            i, page_of(i), MODELS[page_of(i)][1], KIND_WORDS[spec["kind"]], ", ".join(goals),
            "yes" if timed else "no", ("%d s" % spec.get("time", level_time(i, spec))) if timed else "",
            level_price(i), ("%.1f s" % TIMES[i]) if i in TIMES else "", "%d s, %d s" % (two, three),
            ", ".join(extras)))
    return "\n".join(lines) + "\n"


def docs_with_table():
    path = os.path.join(ROOT, "docs", "levels.md")
    if not os.path.exists(path):
        return None
    text = open(path).read()
    begin, end = "<!-- levelgen: table -->\n", "<!-- levelgen: end -->\n"
    if begin not in text or end not in text:
        return None
    head, rest = text.split(begin, 1)
    _, tail = rest.split(end, 1)
    return (head + begin + level_table() + end + tail).encode()


def main():
    args = sys.argv[1:]
    check = "--check" in args
    if "--times" in args:
        at = args.index("--times")
        shoreline = args[at + 1] if at + 1 < len(args) and not args[at + 1].startswith("--") else \
            os.path.join(ROOT, "build", "release", "shoreline")
        if check or not measure_times(shoreline):
            return 1
    world_prefab()
    mission_hud_prefab()
    vehicle_prefabs()
    problems = []
    for i in range(1, 43):
        problems += validate(i, LEVELS[i])
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    for i in range(1, 43):
        emit("scenes/levels/Level%d.json" % i, level_scene(i, LEVELS[i]))
    emit("scenes/Desert.json", free_roam("Desert", "Sand", 6, 0.3))
    emit("scenes/Mountains.json", free_roam("Mountains", "Rock", 18, 1.1))
    emit("scenes/Valley.json", free_roam("Valley", "Grass", 10, 2.0))
    docs = docs_with_table()
    if docs is not None:
        OUT["../docs/levels.md"] = docs
    differ = []
    for rel, data in sorted(OUT.items()):
        path = os.path.normpath(os.path.join(CONTENT, rel))
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            differ.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if differ:
        print("levelgen: these files differ from what the generator makes:\n  " + "\n  ".join(differ), file=sys.stderr)
        return 1
    if not check:
        print("levelgen: %d files" % len(OUT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
