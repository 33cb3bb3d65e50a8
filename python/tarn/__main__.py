"""Command line.

    tarn plot FILE.osu OUT.png [--start MS] [--end MS] [--bin MS]   (or python3 -m tarn plot ...)
    tarn scan|dump|check ...     the C++ tool bundled in a pip-installed package

Exit status 2 when the file cannot be read or is not a beatmap.
"""

import argparse
import os
import pathlib
import sys

# Where setup.py puts the C++ tool (beside the host library and the engine builds).
BUNDLED_TOOL = pathlib.Path(__file__).resolve().parent / "bin" / "tarn"


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m tarn", description="Tarn beatmap tools")
    commands = parser.add_subparsers(dest="command", required=True)
    draw = commands.add_parser("plot", help="draw the playfield and the object density")
    _plot_arguments(draw)
    return _run(parser.parse_args(argv))


def command(argv=None):
    """The `tarn` command that pip installs: `tarn plot ...` draws, every other command runs the
    bundled C++ tool (the same program as the build's tools/tarn)."""
    argv = sys.argv[1:] if argv is None else list(argv)
    if argv[:1] == ["plot"]:
        return main(argv)
    if not BUNDLED_TOOL.exists():
        print(f"tarn: the C++ tool is not bundled here ({BUNDLED_TOOL}); only `tarn plot` works",
              file=sys.stderr)
        return 2
    # The tool finds the host library beside itself through the loader's path.
    env = dict(os.environ)
    library_dir = str(BUNDLED_TOOL.parent.parent)
    env["LD_LIBRARY_PATH"] = os.pathsep.join(p for p in (library_dir, env.get("LD_LIBRARY_PATH")) if p)
    os.execve(BUNDLED_TOOL, [str(BUNDLED_TOOL), *argv], env)


def _plot_arguments(parser):
    parser.add_argument("file", help="a .osu beatmap")
    parser.add_argument("out", help="the picture to write (.png, .svg, .pdf)")
    parser.add_argument("--start", type=float, help="window start in ms (default: first object)")
    parser.add_argument("--end", type=float, help="window end in ms (default: start + 10 s)")
    parser.add_argument("--bin", type=float, default=1000.0, help="density bin in ms")


def _run(args):
    from . import parse
    from . import plot as plotting

    try:
        beatmap = parse(args.file)
        if not beatmap.summary()["beatmap"]:
            print(f"tarn: {args.file}: not a beatmap (no version line, no section)",
                  file=sys.stderr)
            return 2
        plotting.save(beatmap, args.out, start=args.start, end=args.end, bin_ms=args.bin)
    except (OSError, ValueError) as e:
        print(f"tarn: {e}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
