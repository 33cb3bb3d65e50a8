"""Writes random but well-formed .osu beatmaps (with a few bad lines and odd text on purpose),
for comparing the package with the tool and for the Dask tests. Seeded: same bytes each run."""

import random

CURVES = "BCLP"


def _number(rng, low, high, fraction=False):
    if fraction and rng.random() < 0.3:
        return f"{rng.uniform(low, high):.3f}"
    return str(rng.randint(low, high))


def _slider(rng, version):
    curve = rng.choice(CURVES)
    points = [f"{_number(rng, 0, 512, version >= 128)}:{_number(rng, 0, 384)}"
              for _ in range(rng.randint(1, 5))]
    if version >= 128 and rng.random() < 0.4:
        points.insert(rng.randint(1, len(points)), rng.choice(CURVES))
        if rng.random() < 0.5:
            points.append("L")
            points.append(f"{rng.randint(0, 512)}:{rng.randint(0, 384)}")
    head = curve + (str(rng.randint(1, 5)) if curve == "B" and rng.random() < 0.2 else "")
    fields = [head + "|" + "|".join(points), str(rng.randint(1, 3)), f"{rng.uniform(10, 400):.2f}"]
    if rng.random() < 0.6:
        slides = int(fields[1]) + 1
        fields.append("|".join(str(rng.choice([0, 2, 8])) for _ in range(slides)))
        fields.append("|".join(f"{rng.randint(0, 3)}:{rng.randint(0, 3)}" for _ in range(slides)))
        fields.append(f"{rng.randint(0, 3)}:{rng.randint(0, 3)}:0:{rng.randint(0, 100)}:")
    return ",".join(fields)


def write_beatmap(rng, objects=200):
    """The text of one beatmap as bytes."""
    version = rng.choice([7, 14, 14, 14, 128])
    mode = rng.choice([0, 0, 0, 3])
    title = rng.choice(["Song", "Lied \u00e9t\u00e9", "\u66f2", "Track \U0001f3b5"])
    lines = [f"osu file format v{version}", "", "[General]", "AudioFilename: audio.mp3",
             f"AudioLeadIn: {rng.randint(0, 2000)}", f"PreviewTime: {rng.randint(-1, 90000)}",
             f"Mode: {mode}", f"StackLeniency: {rng.choice(['0.7', '0.5', '1'])}",
             f"WidescreenStoryboard: {rng.randint(0, 1)}", "", "[Editor]",
             "Bookmarks: 100,200,300", f"BeatDivisor: {rng.choice([2, 4, 8])}", "",
             "[Metadata]", f"Title:{title}", f"TitleUnicode:{title}", "Artist:Tarn Players",
             "Creator:generator", f"Version:Level {rng.randint(1, 9)}",
             f"Tags:{' '.join(rng.sample(['fast', 'slow', 'stream', 'jump', 'tech'], 3))}",
             f"BeatmapID:{rng.randint(1, 10**7)}", f"BeatmapSetID:{rng.randint(-1, 10**6)}", "",
             "[Difficulty]", f"HPDrainRate:{rng.randint(0, 10)}", f"CircleSize:{rng.uniform(2, 7):.1f}",
             f"OverallDifficulty:{rng.randint(0, 10)}", f"ApproachRate:{rng.randint(0, 10)}",
             f"SliderMultiplier:{rng.choice(['1.4', '1.8', '2'])}", "SliderTickRate:1", "",
             "[Events]", '0,0,"bg.jpg",0,0']
    time = rng.randint(0, 2000)
    for _ in range(rng.randint(0, 3)):
        start = rng.randint(10000, 60000)
        lines.append(f"2,{start},{start + rng.randint(1000, 5000)}")
    lines += ["", "[TimingPoints]"]
    for i in range(rng.randint(1, 12)):
        beat = f"{rng.uniform(250, 600):.6f}" if i == 0 or rng.random() < 0.3 else f"-{rng.randint(25, 200)}"
        lines.append(f"{time + i * 4000},{beat},4,{rng.randint(0, 3)},{rng.randint(0, 2)},"
                     f"{rng.randint(5, 100)},{1 if not beat.startswith('-') else 0},{rng.choice([0, 1, 8])}")
    lines += ["", "[Colours]"]
    for i in range(rng.randint(0, 5)):
        lines.append(f"Combo{i + 1} : {rng.randint(0, 255)},{rng.randint(0, 255)},{rng.randint(0, 255)}")
    lines += ["", "[HitObjects]"]
    for _ in range(objects):
        time += rng.randint(50, 400)
        x, y = rng.randint(0, 512), rng.randint(0, 384)
        new_combo = 4 if rng.random() < 0.1 else 0
        sound = rng.choice([0, 0, 2, 4, 8])
        roll = rng.random()
        if mode == 3 and roll < 0.4:
            lines.append(f"{x},192,{time},{128 | new_combo},{sound},{time + rng.randint(100, 900)}:0:0:0:0:")
        elif roll < 0.5:
            sample = "" if rng.random() < 0.3 else f",{rng.randint(0, 3)}:{rng.randint(0, 3)}:0:0:"
            lines.append(f"{x},{y},{time},{1 | new_combo},{sound}{sample}")
        elif roll < 0.9 and mode == 0:
            lines.append(f"{x},{y},{time},{2 | new_combo},{sound},{_slider(rng, version)}")
        elif roll < 0.95:
            lines.append(f"256,192,{time},{8 | new_combo},{sound},{time + rng.randint(500, 3000)},0:0:0:0:")
        else:
            lines.append(rng.choice(["garbage", "1,2", f"{x},{y},{time},2,0,Q|1:1,1,10", "x,y,z,1,0"]))
    text = "\r\n".join(lines).encode()
    if rng.random() < 0.25:  # a title that is not UTF-8
        text = text.replace(b"Creator:generator", b"Creator:gen\xe9rator\xff", 1)
    return text


def write_corpus(root, count, seed):
    """`count` beatmaps under `root` in two subfolders; returns `root`."""
    rng = random.Random(seed)
    for i in range(count):
        folder = root / ("set-a" if i % 2 else "set-b")
        folder.mkdir(exist_ok=True)
        (folder / f"map-{i:03d}.osu").write_bytes(write_beatmap(rng, objects=rng.randint(20, 400)))
    (root / "notes.txt").write_text("not a beatmap")
    return root
