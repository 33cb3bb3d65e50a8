"""Pictures of a beatmap with matplotlib: the playfield over a time window, and the object
density over time with timing-point and break markers.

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


def playfield(beatmap, ax, *, start=None, end=None):
    """Draws the hit objects whose time lies in [start, end] ms on `ax`: circles as rings sized
    by the circle size; sliders along their paths as drawn (a pale body as wide as the circles and a
    centre line), with their control polygon dotted, ticks as dots, repeats as crosses and the tail as a
    small ring; spinners as a ring at the centre. Defaults: from the first object, 10 seconds."""
    start, end = _window(beatmap, start, end)
    objects = beatmap.hit_objects
    radius = 54.4 - 4.48 * beatmap.circle_size
    shown = np.flatnonzero((objects["Time"] >= start) & (objects["Time"] <= end))
    colours = ["tab:blue", "tab:orange", "tab:green", "tab:red", "tab:purple"]
    if any(objects[i]["Type"] & 2 and not objects[i]["Type"] & 1 for i in shown):
        events, offsets = beatmap.events()
        points, point_offsets = beatmap.paths()
    for n, i in enumerate(shown):
        o = objects[i]
        colour = colours[n % len(colours)]
        if o["Type"] & 8 and not o["Type"] & 3:
            ax.add_patch(Circle((256, 192), 120, fill=False, color="grey", lw=2, ls="--"))
            continue
        ax.add_patch(Circle((o["X"], o["Y"]), radius, fill=False, color=colour, lw=1.5))
        if o["Type"] & 2 and not o["Type"] & 1:
            controls = np.vstack([[o["X"], o["Y"]], beatmap.slider_points(int(o["SliderIndex"]))])
            ax.plot(controls[:, 0], controls[:, 1], ":", lw=0.6, color="grey")
            path = points[int(point_offsets[i]):int(point_offsets[i + 1])]
            if len(path):
                _body(ax, path, radius, colour)
                ax.plot(path["X"], path["Y"], "-", lw=1.2, color=colour)
            own = events[offsets[i]:offsets[i + 1]]
            ticks = own[own["Kind"] == 1]
            repeats = own[own["Kind"] == 2]
            tails = own[own["Kind"] == 4]
            ax.plot(ticks["X"], ticks["Y"], "o", ms=3, color=colour)
            ax.plot(repeats["X"], repeats["Y"], "x", ms=7, mew=2, color="black")
            for t in tails:
                ax.add_patch(Circle((t["X"], t["Y"]), radius / 3, fill=False, color=colour, lw=1))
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
