"""Pictures of a beatmap with matplotlib: the playfield over a time window, and the object
density over time with timing-point and break markers.

    >>> import tarn, tarn.plot
    >>> figure = tarn.plot.figure(tarn.parse("song.osu"), start=30_000, end=40_000)
    >>> figure.savefig("song.png")

The functions draw on matplotlib Figure objects directly (no pyplot, no display needed).
"""

import numpy as np
from matplotlib.figure import Figure
from matplotlib.patches import Circle, Polygon

from . import _tarn

__all__ = ["playfield", "density", "figure", "save"]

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


def playfield(beatmap, ax, *, start=None, end=None):
    """Draws the hit objects whose time lies in [start, end] ms on `ax`: circles as rings sized
    by the circle size, sliders as their control polygons, spinners as a ring at the centre.
    Defaults: from the first object, 10 seconds."""
    start, end = _window(beatmap, start, end)
    objects = beatmap.hit_objects
    kinds = _tarn.object_kinds(beatmap)
    spinner = _tarn.OBJECT_KINDS.index("spinner")
    radius = 54.4 - 4.48 * beatmap.circle_size
    shown = np.flatnonzero((objects["Time"] >= start) & (objects["Time"] <= end))
    colours = ["tab:blue", "tab:orange", "tab:green", "tab:red", "tab:purple"]
    for n, i in enumerate(shown):
        o = objects[i]
        colour = colours[n % len(colours)]
        if kinds[i] == spinner:
            ax.add_patch(Circle((256, 192), 120, fill=False, color="grey", lw=2, ls="--"))
            continue
        ax.add_patch(Circle((o["X"], o["Y"]), radius, fill=False, color=colour, lw=1.5))
        if o["SliderIndex"] >= 0:
            points = beatmap.slider_points(int(o["SliderIndex"]))
            path = np.vstack([[o["X"], o["Y"]], points])
            ax.add_patch(Polygon(path, closed=False, fill=False, color=colour, lw=1, alpha=0.8))
            ax.plot(path[:, 0], path[:, 1], "o", ms=2, color=colour)
    ax.set_xlim(-radius, PLAYFIELD_WIDTH + radius)
    ax.set_ylim(PLAYFIELD_HEIGHT + radius, -radius)  # y grows downwards on the playfield
    ax.set_aspect("equal")
    ax.set_title(f"playfield {start / 1000:.1f}-{end / 1000:.1f} s ({len(shown)} objects)")
    return ax


def density(beatmap, ax, *, bin_ms=1000.0):
    """Draws the number of hit objects per `bin_ms` over the whole map on `ax`, with uninherited
    timing points as solid lines, inherited ones as dotted lines and breaks as shaded spans."""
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
    ax.set_xlabel("time (s)")
    ax.set_ylabel(f"objects per {bin_ms:g} ms")
    ax.set_title("density (red: timing points, green: breaks)")
    return ax


def figure(beatmap, *, start=None, end=None, bin_ms=1000.0):
    """A Figure with the playfield window on the left and the density on the right."""
    fig = Figure(figsize=(12, 5), layout="constrained")
    left, right = fig.subplots(1, 2)
    playfield(beatmap, left, start=start, end=end)
    density(beatmap, right, bin_ms=bin_ms)
    fig.suptitle(f"{beatmap.artist} - {beatmap.title} [{beatmap.version}]")
    return fig


def save(beatmap, out, *, start=None, end=None, bin_ms=1000.0, dpi=100):
    """Writes figure(beatmap, ...) to `out` (the format follows the extension, e.g. .png)."""
    figure(beatmap, start=start, end=end, bin_ms=bin_ms).savefig(out, dpi=dpi)
