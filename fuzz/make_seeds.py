#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/ (the files are committed; rerun
this after changing it). Every beatmap here is written for this project.

Seeds are whole beatmaps of every kind (format versions, line endings, game modes, slider paths)
and nasty fragments (NUL bytes, lone CR, a "[" as the last byte, no final newline, long runs of
space, lines that straddle 32-byte blocks). The files whose names start with "cfg-" begin with the
11-byte call header of the parse target (flags and small capacities) in front of a beatmap; the
other targets and the guard-page tests read them as text like any other file.
"""
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent / "corpus"

GENERAL = """[General]
AudioFilename: song.mp3
AudioLeadIn: 500
PreviewTime: 41000
Countdown: 0
SampleSet: Soft
StackLeniency: 0.7
Mode: {mode}
LetterboxInBreaks: 1
WidescreenStoryboard: 0
EpilepsyWarning: 0
SpecialStyle: 0
UseSkinSprites: 1
OverlayPosition: Below
SkinPreference: Classic
SamplesMatchPlaybackRate: 1
CountdownOffset: 2
"""

EDITOR = """[Editor]
Bookmarks: 1000,2000,3000,45000
DistanceSpacing: 1.1
BeatDivisor: 4
GridSize: 16
TimelineZoom: 2.4
"""

METADATA = """[Metadata]
Title:Lantern Walk
TitleUnicode:ランタン・ウォーク
Artist:North Shore Trio
ArtistUnicode:North Shore Trio
Creator:tarn
Version:Hard
Source:
Tags:test seed piano lantern
BeatmapID:424242
BeatmapSetID:4242
"""

DIFFICULTY = """[Difficulty]
HPDrainRate:6
CircleSize:{cs}
OverallDifficulty:7.5
ApproachRate:9
SliderMultiplier:1.8
SliderTickRate:2
"""

EVENTS = """[Events]
//Background and Video events
0,0,"lantern.jpg",0,0
Video,-200,"walk.mp4"
//Break Periods
2,30000,36000
Break,50000,52500
//Storyboard Layer 0 (Background)
Sprite,Background,Centre,"sb/sky.png",320,240
 F,0,1000,2000,0,1
_M,0,1000,2000,320,240,320,200
"""

TIMING = """[TimingPoints]
0,400,4,2,1,60,1,0
1600,-100,4,2,1,70,0,0
12000,-50,4,2,1,80,0,1
20000,333.333333333333,3,1,0,50,1,0
24000,-133.333333333333,3,1,0,50,0,8
"""

COLOURS = """[Colours]
Combo1 : 255,128,0
Combo2 : 0,202,0
Combo3 : 18,124,255
Combo4 : 200,200,200,255
SliderBody : 40,40,40
SliderTrackOverride : 1,2,3
"""

STANDARD_OBJECTS = """[HitObjects]
256,192,1000,5,0,0:0:0:0:
100,100,1400,1,2,0:0:0:0:
160,220,1800,2,0,B|200:260|260:220,1,140,2|0,0:0|0:0,0:0:0:0:
300,80,2600,6,0,L|420:80,2,100
64,300,3400,2,8,P|100:330|160:340,1,120,0|2,1:2|0:0,0:0:0:0:
420,300,4200,2,0,C|440:250|430:200|400:180,1,160
256,192,5000,12,0,7000,0:0:0:0:
32,32,7600,1,4,1:2:0:40:clap.wav
480,360,8000,37,0,0:0:0:0:
300,200,8400,1,0
"""

MANIA_OBJECTS = """[HitObjects]
64,192,1000,128,0,1500:0:0:0:0:
192,192,1000,1,0,0:0:0:0:
320,192,1250,128,2,2000:1:2:0:0:
448,192,1500,1,8,0:0:0:0:
64,192,1750,128,0,1750:0:0:0:0:
192,192,2000,128,0,1900:0:0:0:0:
"""

V128_OBJECTS = """[HitObjects]
100,100,1000,2,0,B|120:140|160:140|L|200:200|240:180,1,250.5,0|0,0:0|0:0,0:0:0:0:
100,100,1500,6,0,B3|150:150|200:100|B|250:150|300:100,2,300
10.75,-3.5,2000,1,0,0:0:0:0:
200.25,100.5,2500,2,0,P|210.5:120.25|230:100,1,80
256,192,3000,8,0,4000
"""

OLD_OBJECTS = """[HitObjects]
256,192,1000,1,0
10.7,-3.9,1200,5,0
100,100,1500,2,0,B|120:140|160:140,1,100
256,192,2000,12,0,3000
"""


def beatmap(version, objects, mode=0, cs=4, header=True):
    parts = []
    if header:
        parts.append(f"osu file format v{version}\n")
    parts += [GENERAL.format(mode=mode), EDITOR, METADATA, DIFFICULTY.format(cs=cs), EVENTS,
              TIMING, COLOURS, objects]
    return "\n".join(parts)


def write(name, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    (OUT / name).write_bytes(data)


def with_call_header(flags, capacities, format_version, text):
    """The parse target's header: flag bits 0-15, eight capacities, the host's FormatVersion."""
    return struct.pack("<H8BB", flags, *capacities, format_version) + text.encode("utf-8")


def main():
    OUT.mkdir(exist_ok=True)
    for old in OUT.iterdir():
        old.unlink()

    standard = beatmap(14, STANDARD_OBJECTS)
    # Whole beatmaps.
    write("standard-v14.osu", standard)
    write("standard-v14-crlf.osu", standard.replace("\n", "\r\n"))
    write("standard-v14-cr.osu", standard.replace("\n", "\r"))
    write("standard-v14-mixed-endings.osu",
          "".join(line + ("\r\n", "\n", "\r")[i % 3]
                  for i, line in enumerate(standard.split("\n"))))
    write("standard-v14-bom.osu", b"\xef\xbb\xbf" + standard.encode())
    write("standard-no-version.osu", beatmap(14, STANDARD_OBJECTS, header=False))
    write("mania-v14.osu", beatmap(14, MANIA_OBJECTS, mode=3, cs=7))
    write("paths-v128.osu", beatmap(128, V128_OBJECTS))
    write("old-v3.osu", beatmap(3, OLD_OBJECTS))
    write("old-v4-preview.osu", beatmap(4, OLD_OBJECTS).replace("PreviewTime: 41000",
                                                                 "PreviewTime: -1"))
    write("sections-reordered.osu",
          "osu file format v9\n" + "\n".join([STANDARD_OBJECTS, TIMING, COLOURS, EVENTS,
                                                METADATA, "[Foo]\nbar: baz\n", EDITOR,
                                                GENERAL.format(mode=1)]))
    write("sections-twice.osu", standard + "\n" + TIMING + "\n" + STANDARD_OBJECTS)

    # Values at the edges of each reader.
    write("key-values-edge.osu", """osu file format v14
[General]
 AudioFilename :  a:b.mp3\t
Mode: 4
Mode: 3
SampleSet: Drum
Countdown: HalfSpeed
UseSkinSprites: true
StackLeniency: 1e400
AudioLeadIn: 2147483648
PreviewTime: -2147483647
\xa0Title: no-break space key
[Editor]
VelocityPresets: 0.5, 1, a, ,2,
VelocityPresets:
BeatDivisor: 500
[Metadata]
Title:
title: lower case
\u3000Artist\u3000:\u2003wide spaces\u2003
BeatmapID: -5
BeatmapSetID: 99999999999999999999
[Difficulty]
ApproachRate: 12
ApproachRate: x
CircleSize: 20
OverallDifficulty: -0
SliderMultiplier: .5
SliderTickRate: 5.
""")
    write("timing-edge.osu", """osu file format v14
[TimingPoints]
1000,500
1000
1000,
1000,500,
1000,500,4,2,1,60,1,0,
  1000 , 500 , 4 , 2 , 1 , 60 , 1, 0
1000,-100,4,2,0,80,0,1
1000,nan,4,2,0,80,0,0
1000,NaN,4,2,0,80,1,0
1000,500,0,1,0,100,1,0
1000,500,0.5,1,0,100,1,0
1000,500,-1,1,0,100,1,0
1000,500,4,4,0,100,1,0
1000,500,4,2,0,250,10,0
1e3,500
2147483647,1
2147483648,1
inf,1
1000,333.33333333333333333333333333,4,2,1,60,1,0
12345678,-12345678.1234567890123,9999,3,9999,9999,1,9999
_1000,500
[Colours
""")
    write("events-edge.osu", """osu file format v14
[Events]
0,0,bg.jpg
0,0,  "quoted bg.jpg"  
0,0,"open quote.jpg
0,0,"cut,at comma.jpg"
0,0,
0,0,""
0,0
0
video,0,intro.mp4
1,0,intro.mp4
2,100,200
2,200,100
2, 100 , 200 
2,1e3,2e3
2,100
2,100,200,0
2,,200
2,nan,200
2,
3,100,163,162,255
\t0,0,tab.jpg
Animation,Foreground,Centre,"a.png",0,0,2,50,LoopForever
[Events
""")
    write("colours-edge.osu", """osu file format v14
[Colours]
Combo1 : 255,128,0
Combo2: 10, 20 ,30
Combo1: 255,255,255,255
Combo1: 1,2,3,4,5
Combo1: 1,2
Combo1: 1,,3
Combo1: 256,0,0
Combo1: -1,0,0
Combo1: 1,2,3 // red
Other: 1,2,3
Other: 1,2
Combo 4: 1,2,3
Combo9: 1,2,3
Combo: 1,2,3
no colon here
Combo5:
Combo6: 1,2,3,
""")
    write("hitobjects-edge.osu", """osu file format v14
[HitObjects]
256,192,12345,1,0,0:0:0:0:
256,192,1000,1,0
256.0,192,1000,1,0
-1,192,1000,1,0
 256,192,1000,1,0
1000,192,1000,1,0
256,192,1000,1,100
256,192,2147483647,1,0
256,192,2147483648,1,0
256,192,1000,2,0
256,192,1000,1
256,192,1000,0,0
256,192,1000,64,0
256,192,1000,33,0
131073,0,1000,1,0
0,0,1e3,1,0
256,192,1000,1,0,1:2:3:4:hit.wav
256,192,1000,1,0,1:2:
256,192,1000,1,0,x:0:0:0:
256,192,1000,1,0, 1 : 2 
256,192,1000,1,0,0:0:0:0:,junk
256,192,1000,1,0,2147483648:0
256,192,1000,8,0
256,192,1000,8,0,2000
256,192,1000,8,0,2000:0:0:0:0:
64,192,1000,128,0,900:0:0:0:0:
64,192,1000,128,0
64,192,1000,128,0,2000,0:0:0:0:
64,192,1000,128,0,:0:0:0:0:
100,100,1000,2,0,L|100:100|200:100,1,100
100,100,1000,2,0,B,1
100,100,1000,2,0,X|1:1,1,100
100,100,1000,2,0,B|1:1
100,100,1000,2,0,L|1:1,0,100
100,100,1000,2,0,L|1:1,-5,100
100,100,1000,2,0,L|1:1,9000,100
100,100,1000,2,0,L|1:1,9001,100
100,100,1000,2,0,L|1:1,1,-100
100,100,1000,2,0,L|1:1,1,131073
100,100,1000,2,0,L|1:1,1
100,100,1000,2,0,B|0:0|100:0|L|100:100|200:200,1,300
100,100,1000,2,0,B3|0:0|50:50,1,80
100,100,1000,2,0,B0|0:0|50:50,1,80
100,100,1000,2,0,L|1:1,1,100,0|0,0:0|1:2
100,100,1000,2,0,L|1:1,1,100,0|0,0:0|1:1|x
100,100,1000,2,0,L|1:1,2,100,0|0,0:0|1:1|x
100,100,1000,2,0,L|1:1,1,100,0|0,0:0|x
100,100,1000,2,0,L|1:1,1,100,0|0,3
100,100,1000,2,0,L|1:1,1,100,0|0,0:0|0:0,0:0:abc
256,192,1000,1,0\x00,0:0:0:0:
256,192,1000,2,0
[oops
  // comment
   
""")

    # Fragments that stress the scanner and the end of the input.
    write("nul-bytes.osu",
          b"osu file format v14\x00\n[General]\nMode:\x001\n[HitObjects]\n256,192,1000,1,0\x00\n"
          b"\x00\x00\x00\n256,192,1000,1,0,0:0:0:0:\x00")
    write("lone-cr.osu", b"osu file format v14\r[General]\rMode: 2\r\r\r[HitObjects]\r"
                         b"256,192,1000,1,0\r\r\n\n\r256,192,1100,1,0,0:0:0:0:\r")
    write("bracket-last-byte.osu", "osu file format v14\n[General]\nMode: 1\n[")
    write("header-last-bytes.osu", "osu file format v14\n[General]\nMode: 1\n[HitObjects]")
    write("no-final-newline.osu", "osu file format v14\n[HitObjects]\n256,192,1000,1,0,0:0:0:0:")
    write("no-final-newline-slider.osu",
          "osu file format v14\n[HitObjects]\n100,100,1000,2,0,B|200:200|300:100,1,200")
    write("no-final-newline-timing.osu", "osu file format v14\n[TimingPoints]\n0,400,4,2,1,60,1,0")
    write("only-bom.osu", b"\xef\xbb\xbf")
    write("two-bom-bytes.osu", b"\xef\xbb")
    write("only-version.osu", "osu file format v")
    write("version-saturates.osu", "osu file format v99999999999\n//osu file format v3\n[]\n")
    write("spaces-500.osu",
          "osu file format v14\n" + "".join(f"{h}\n{' ' * 500}\n" for h in (
              "[General]", "[Editor]", "[Metadata]", "[Difficulty]", "[Events]",
              "[TimingPoints]", "[Colours]", "[HitObjects]")))
    write("brackets.osu", "[" * 3000)
    write("headers-with-blanks.osu",
          "osu file format v14\n[General] \t\n Mode: 1\n[Metadata]\nTitle: x\n [General]\n"
          "[General]\nMode: 2\n[Difficulty\n[]\n[x]\n")
    write("digits-line.osu", "osu file format v14\n[HitObjects]\n" + "9" * 2000 + "\n" +
          ",".join(["1"] * 600) + "\n")
    # Hit-object lines cut at every length, each the last line of its input.
    line = "256,192,12345,1,0,0:0:0:0:"
    slider = "160,220,1800,2,0,B|200:260|260:220,1,140,2|0,0:0|0:0,0:0:0:0:"
    for i in range(1, len(line) + 1, 5):
        write(f"cut-circle-{i:02}.osu", "[HitObjects]\n" + line[:i])
    for i in range(1, len(slider) + 1, 6):
        write(f"cut-slider-{i:02}.osu", "[HitObjects]\n" + slider[:i])
    # Lines around the 32-byte block size, with the line end just inside, at and past a block.
    for pad in (30, 31, 32, 33, 63, 64, 65):
        write(f"block-edge-{pad}.osu",
              "[TimingPoints]\n" + "1" * pad + ",500\n[HitObjects]\n" + " " * pad +
              "256,192,1000,1,0\n" + "256,192,1000,1,0," + "0:" * pad)

    # Seeds for the parse target: a call header, then a beatmap.
    all_sections, continue_past = 0x1FE, 0x200
    write("cfg-standard-roomy.bin",
          with_call_header(all_sections | continue_past, [8] * 8, 14, standard))
    write("cfg-standard-tight.bin", with_call_header(all_sections, [1, 2, 2, 3, 1, 1, 3, 2], 14,
                                                     standard))
    write("cfg-paths-tight.bin", with_call_header(all_sections, [1, 1, 1, 4, 2, 1, 5, 3], 128,
                                                  beatmap(128, V128_OBJECTS, header=False)))
    write("cfg-mania-editor-only.bin", with_call_header(0x4 | 0x100, [0, 0, 0, 2, 0, 0, 0, 3], 14,
                                                        beatmap(14, MANIA_OBJECTS, mode=3)))
    write("cfg-old-zero.bin", with_call_header(all_sections, [0] * 8, 3,
                                               beatmap(3, OLD_OBJECTS, header=False)))
    write("cfg-no-flags.bin", with_call_header(0, [255] * 8, 4, standard))


if __name__ == "__main__":
    main()
