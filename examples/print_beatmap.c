/* Minimal host written in plain C: loads an engine build, parses one beatmap file and prints a
 * summary of the record. Usage: tarn_print_beatmap ENGINE.so FILE.osu */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "tarn/engine.h"

/* Sizes the arrays below and is also handed to the engine as their capacity, so the two uses must
   stay equal. */
#define CAPACITY 65536

/* A view is a pointer and a length, so the precision in the format bounds the read and no
   terminating zero is needed. */
static void print_view(const char* name, StrView v) {
  printf("%-18s %.*s\n", name, (int)v.length, (const char*)v.data);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s ENGINE.so FILE.osu\n", argv[0]);
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 2;
  }
  /* A library without this symbol gives a null entry, which the next line turns into a null
     descriptor, so both cases end in the same message. */
  EngineEntryFunction entry = (EngineEntryFunction)dlsym(lib, TARN_ENGINE_SYMBOL);
  const EngineDescriptor* engine = entry ? entry() : NULL;
  /* Checked before any other use of the descriptor, because the record layout compiled in here has
     to match the engine's. */
  if (!engine || engine->abi_version != TARN_ABI_VERSION) {
    fprintf(stderr, "%s is not a compatible engine\n", argv[1]);
    return 2;
  }

  FILE* f = fopen(argv[2], "rb");
  if (!f) {
    perror(argv[2]);
    return 2;
  }
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  /* An empty file still asks for one byte, since malloc(0) may return null and would then look
     like a failed allocation. */
  unsigned char* text = malloc(size > 0 ? (size_t)size : 1);
  if (!text || fread(text, 1, (size_t)size, f) != (size_t)size) {
    fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  fclose(f);

  /* Static storage, because arrays of 65536 records each could overflow the stack. */
  static BreakPeriod breaks[CAPACITY];
  static ComboColour colours[CAPACITY];
  static TimingPoint timing[CAPACITY];
  static HitObject objects[CAPACITY];
  static Slider sliders[CAPACITY];
  static PathSegment segments[CAPACITY];
  static ControlPoint points[CAPACITY];
  static double presets[64];

  Beatmap map = {0};
  map.FormatVersion = 14;
  map.BeatDivisor = 4;
  /* Each count goes in as the capacity of its array and comes back from the parse as the number of
     elements filled, which is what is printed below. */
  map.Breaks.data = breaks, map.Breaks.count = CAPACITY;
  map.ComboColours.data = colours, map.ComboColours.count = CAPACITY;
  map.TimingPoints.data = timing, map.TimingPoints.count = CAPACITY;
  map.HitObjects.data = objects, map.HitObjects.count = CAPACITY;
  map.Sliders.data = sliders, map.Sliders.count = CAPACITY;
  map.PathSegments.data = segments, map.PathSegments.count = CAPACITY;
  map.ControlPoints.data = points, map.ControlPoints.count = CAPACITY;
  /* This capacity is a literal and must match the size of presets, not CAPACITY. */
  map.VelocityPresets.data = presets, map.VelocityPresets.count = 64;

  engine->parse(text, (size_t)size, &map, ParseAllSections, 0);

  printf("%-18s %d\n", "FormatVersion", map.FormatVersion);
  print_view("Title", map.Title);
  print_view("Artist", map.Artist);
  print_view("Creator", map.Creator);
  print_view("Version", map.Version);
  print_view("AudioFilename", map.AudioFilename);
  print_view("BackgroundFile", map.BackgroundFile);
  printf("%-18s %d\n", "Mode", map.Mode);
  printf("%-18s %g\n", "CircleSize", map.CircleSize);
  printf("%-18s %g\n", "OverallDifficulty", map.OverallDifficulty);
  printf("%-18s %g\n", "ApproachRate", map.ApproachRate);
  printf("%-18s %llu\n", "TimingPoints", (unsigned long long)map.TimingPoints.count);
  printf("%-18s %llu\n", "Breaks", (unsigned long long)map.Breaks.count);
  printf("%-18s %llu\n", "ComboColours", (unsigned long long)map.ComboColours.count);
  printf("%-18s %llu\n", "HitObjects", (unsigned long long)map.HitObjects.count);
  printf("%-18s %llu\n", "Sliders", (unsigned long long)map.Sliders.count);
  printf("%-18s %llu\n", "ControlPoints", (unsigned long long)map.ControlPoints.count);
  printf("%-18s %u\n", "ErrorCount", map.ErrorCount);
  printf("%-18s %u\n", "UnhandledEvents", map.UnhandledEventCount);
  /* Freed only after the last print, because the string views point into this buffer. */
  free(text);
  dlclose(lib);
  return 0;
}
