"""Pictures of a beatmap with matplotlib: the playfield over a time window (for mania maps, the
lanes over time), and the object density over time with timing-point and break markers and the
window shown.

    >>> import tarn, tarn.plot
    >>> figure = tarn.plot.figure(tarn.parse("song.osu"), start=30_000, end=40_000)
    >>> figure.savefig("song.png")

The functions draw on matplotlib Figure objects directly (no pyplot, no display needed).
"""

import numpy as np
from matplotlib.collections import PatchCollection
from matplotlib.colors import to_rgb
from matplotlib.figure import Figure
from matplotlib.patches import Circle

from . import _tarn

__all__ = ["playfield", "lanes", "density", "figure", "save"]

PLAYFIELD_WIDTH = 512
PLAYFIELD_HEIGHT = 384


def _window(beatmap, start, end):
    times = beatmap.hit_objects["Time"]
    if start is None:
        start = float(times.min()) if len(times) else 0.0
    if end is None:
        end = start + 10_000.0
    if end < start:
        raise ValueError(f"end ({end}) is before start ({start})")
    return float(start), float(end)


# Colours of the combos when the map names none (its [Colours] section is empty).
DEFAULT_COMBO_COLOURS = np.array(
    [[255, 192, 0], [0, 202, 0], [18, 124, 255], [242, 24, 57]], dtype=np.uint8
)
# Fonts tried in turn for text in any script: matplotlib falls back along the list, glyph by glyph.
CJK_FONTS = ("WenQuanYi Zen Hei", "Noto Sans CJK JP", "Noto Sans CJK SC", "Droid Sans Fallback")


def combo_colours(beatmap):
    """The RGB colour (floats 0-1) of every hit object, by its combo colour from the derived
    timing values: the map's own combo colours, else DEFAULT_COMBO_COLOURS."""
    palette = np.asarray(beatmap.combo_colours)
    if len(palette) == 0:
        palette = DEFAULT_COMBO_COLOURS
    index = np.asarray(beatmap.derived["ComboColourIndex"]) % len(palette)
    return palette[index] / 255.0


def text_fonts():
    """The font families for titles: matplotlib's default, then the CJK fonts installed here."""
    from matplotlib import font_manager, rcParams

    manager = font_manager.fontManager
    if not any(f.name in CJK_FONTS for f in manager.ttflist):
        # matplotlib keeps a font cache from its first run; a font installed since is only on
        # disk, so it is added here.
        for path in font_manager.findSystemFonts():
            if any(k in path.lower() for k in ("wqy", "notosanscjk", "droidsansfallback")):
                try:
                    manager.addfont(path)
                except (OSError, RuntimeError, ValueError):
                    continue
    installed = {f.name for f in manager.ttflist}
    return [rcParams["font.sans-serif"][0]] + [f for f in CJK_FONTS if f in installed]


def _body(ax, path, radius, colour):
    """A slider's body, as wide as its circles in playfield pixels: discs of a pale shade of its
    colour every quarter radius along the path (overlaps stay one shade)."""
    length = path["Distance"][-1]
    along = np.append(np.arange(0.0, length, radius / 4), length)
    xs = np.interp(along, path["Distance"], path["X"])
    ys = np.interp(along, path["Distance"], path["Y"])
    pale = 0.85 + 0.15 * np.array(to_rgb(colour))
    discs = [Circle((x, y), radius) for x, y in zip(xs, ys)]
    ax.add_collection(PatchCollection(discs, facecolor=pale, edgecolor="none", zorder=0))


def _slider(ax, beatmap, obj, path, events, radius, colour):
    """A slider along its path as drawn: its control polygon dotted, a pale body as wide as its
    circles and a centre line, ticks as dots, repeats as crosses, the tail as a small ring."""
    controls = np.vstack([[obj["X"], obj["Y"]], beatmap.slider_points(int(obj["SliderIndex"]))])
    ax.plot(controls[:, 0], controls[:, 1], ":", lw=0.6, color="grey")
    if len(path):
        _body(ax, path, radius, colour)
        ax.plot(path["X"], path["Y"], "-", lw=1.2, color=colour)
    kinds = list(_tarn.EVENT_KINDS)
    ticks = events[events["Kind"] == kinds.index("Tick")]
    repeats = events[events["Kind"] == kinds.index("Repeat")]
    tails = events[events["Kind"] == kinds.index("Tail")]
    ax.plot(ticks["X"], ticks["Y"], "o", ms=3, color=colour)
    ax.plot(repeats["X"], repeats["Y"], "x", ms=7, mew=2, color="black")
    for t in tails:
        ax.add_patch(Circle((t["X"], t["Y"]), radius / 3, fill=False, color=colour, lw=1))


def playfield(beatmap, ax, *, start=None, end=None):
    """Draws the hit objects whose time lies in [start, end] ms on `ax`: circles as rings sized
    by the circle size, each in its combo's colour with its combo number; sliders along their
    paths as drawn (a pale body as wide as the circles and a centre line), with their control
    polygon dotted, ticks as dots, repeats as crosses and the tail as a small ring; spinners as a
    ring at the centre. Defaults: from the first object, 10 seconds."""
    start, end = _window(beatmap, start, end)
    objects = beatmap.hit_objects
    kinds = _tarn.object_kinds(beatmap)
    spinner = _tarn.OBJECT_KINDS.index("spinner")
    radius = 54.4 - 4.48 * beatmap.circle_size
    shown = np.flatnonzero((objects["Time"] >= start) & (objects["Time"] <= end))
    colours = combo_colours(beatmap)
    numbers = beatmap.derived["ComboNumber"]
    slider = _tarn.OBJECT_KINDS.index("slider")
    if any(kinds[i] == slider for i in shown):
        events, offsets = beatmap.events()
        points, point_offsets = beatmap.paths()
    # Later objects under earlier ones, as they appear on screen.
    for i in shown[::-1]:
        o = objects[i]
        colour = tuple(colours[i])
        if kinds[i] == spinner:
            ax.add_patch(Circle((256, 192), 120, fill=False, color="grey", lw=2, ls="--"))
            continue
        if kinds[i] == slider:
            path = points[int(point_offsets[i]):int(point_offsets[i + 1])]
            _slider(ax, beatmap, o, path, events[offsets[i]:offsets[i + 1]], radius, colour)
        ax.add_patch(Circle((o["X"], o["Y"]), radius, fill=True, fc=(*colour, 0.35), ec=colour,
                            lw=1.5))
        ax.text(o["X"], o["Y"], str(numbers[i]), ha="center", va="center", fontsize=7)
    ax.set_xlim(-radius, PLAYFIELD_WIDTH + radius)
    ax.set_ylim(PLAYFIELD_HEIGHT + radius, -radius)  # y grows downwards on the playfield
    ax.set_aspect("equal")
    ax.set_title(f"playfield {start / 1000:.1f}-{end / 1000:.1f} s ({len(shown)} objects)")
    return ax


def lanes(beatmap, ax, *, start=None, end=None):
    """Draws a mania map's notes in [start, end] ms as lanes over time: one column per key
    (the circle size is the key count; a note's lane is its X * keys // 512), notes as bars,
    holds as bars up to their end time, time upwards."""
    start, end = _window(beatmap, start, end)
    objects = beatmap.hit_objects
    keys = max(1, int(round(beatmap.circle_size)))
    shown = np.flatnonzero((objects["Time"] >= start) & (objects["Time"] <= end))
    lane = np.clip((objects["X"][shown] * keys // PLAYFIELD_WIDTH).astype(int), 0, keys - 1)
    times = objects["Time"][shown] / 1000.0
    holds = _tarn.object_kinds(beatmap)[shown] == _tarn.OBJECT_KINDS.index("hold")
    ends = np.where(holds, objects["EndTime"][shown] / 1000.0, times)
    colours = combo_colours(beatmap)[shown] if len(shown) else np.empty((0, 3))
    note = 0.012 * max(end - start, 1.0) / 1000.0
    ax.bar(lane, np.maximum(ends - times, note), bottom=times, width=0.8, color=colours,
           edgecolor="black", lw=0.4)
    for boundary in np.arange(keys + 1) - 0.5:
        ax.axvline(boundary, color="lightgrey", lw=0.8)
    ax.set_xlim(-0.5, keys - 0.5)
    ax.set_ylim(start / 1000.0, end / 1000.0)
    ax.set_xticks(range(keys))
    ax.set_xlabel("lane")
    ax.set_ylabel("time (s)")
    ax.set_title(f"{keys} lanes {start / 1000:.1f}-{end / 1000:.1f} s ({len(shown)} notes)")
    return ax


def density(beatmap, ax, *, bin_ms=1000.0, window=None):
    """Draws the number of hit objects per `bin_ms` over the whole map on `ax`, with uninherited
    timing points as solid lines, inherited ones as dotted lines, breaks as shaded spans and
    `window` ((start, end) ms, the playfield's) as a bracketed band."""
    if bin_ms <= 0:
        raise ValueError(f"bin_ms must be positive, got {bin_ms}")
    times = beatmap.hit_objects["Time"] / 1000.0
    if len(times):
        edges = np.arange(times.min(), times.max() + bin_ms / 1000.0, bin_ms / 1000.0)
        if len(edges) < 2:
            edges = np.array([times.min(), times.min() + bin_ms / 1000.0])
        counts, edges = np.histogram(times, bins=edges)
        ax.stairs(counts, edges, fill=True, alpha=0.6, label="objects")
    for point in beatmap.timing_points:
        ax.axvline(
            point["Time"] / 1000.0,
            color="tab:red" if point["Uninherited"] else "tab:grey",
            ls="-" if point["Uninherited"] else ":",
            lw=0.8,
        )
    for b in beatmap.breaks:
        ax.axvspan(b["StartTime"] / 1000.0, b["EndTime"] / 1000.0, color="tab:green", alpha=0.2)
    if window is not None:
        _mark_window(ax, *window)
    ax.set_xlabel("time (s)")
    ax.set_ylabel(f"objects per {bin_ms:g} ms")
    ax.set_title("density; red: timing points, green: breaks, gold: window", fontsize=10)
    return ax


def _mark_window(ax, start, end):
    ax.axvspan(start / 1000.0, end / 1000.0, color="gold", alpha=0.2, lw=0, zorder=0)
    for edge in (start, end):
        ax.axvline(edge / 1000.0, color="darkgoldenrod", lw=1.2)


def figure(beatmap, *, start=None, end=None, bin_ms=1000.0):
    """A Figure with the playfield window (lanes for a mania map) on the left and the density,
    with that window marked, on the right."""
    start, end = _window(beatmap, start, end)
    fig = Figure(figsize=(12, 5), layout="constrained")
    left, right = fig.subplots(1, 2)
    if beatmap.mode == 3:
        lanes(beatmap, left, start=start, end=end)
    else:
        playfield(beatmap, left, start=start, end=end)
    density(beatmap, right, bin_ms=bin_ms, window=(start, end))
    title = f"{beatmap.artist_unicode or beatmap.artist} - {beatmap.title_unicode or beatmap.title}"
    fig.suptitle(f"{title} [{beatmap.version}]", fontfamily=text_fonts())
    return fig


def save(beatmap, out, *, start=None, end=None, bin_ms=1000.0, dpi=100):
    """Writes figure(beatmap, ...) to `out` (the format follows the extension, e.g. .png)."""
    figure(beatmap, start=start, end=end, bin_ms=bin_ms).savefig(out, dpi=dpi)
