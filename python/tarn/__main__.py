"""Command line: python3 -m tarn plot FILE.osu OUT.png [--start MS] [--end MS] [--bin MS]"""

import argparse
import sys

from . import parse
from . import plot as plotting


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m tarn", description="Tarn beatmap tools")
    commands = parser.add_subparsers(dest="command", required=True)
    draw = commands.add_parser("plot", help="draw the playfield and the object density")
    draw.add_argument("file", help="a .osu beatmap")
    draw.add_argument("out", help="the picture to write (.png, .svg, .pdf)")
    draw.add_argument("--start", type=float, help="window start in ms (default: first object)")
    draw.add_argument("--end", type=float, help="window end in ms (default: start + 10 s)")
    draw.add_argument("--bin", type=float, default=1000.0, help="density bin in ms")
    args = parser.parse_args(argv)
    try:
        beatmap = parse(args.file)
        plotting.save(beatmap, args.out, start=args.start, end=args.end, bin_ms=args.bin)
    except (OSError, ValueError) as e:
        print(f"tarn: {e}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
