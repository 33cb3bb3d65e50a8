// What a structure-bitmap first stage costs over the [HitObjects] sections of a corpus input,
// counted by callgrind: the floor under any reader that classifies the section 64 bytes at a time
// into bitmaps before it reads a line's fields. Each stage is its own function, so
// callgrind_annotate gives each one's instructions; the driver prints the section bytes to divide
// them by. The engine's own count on the same bytes is in a profile of tarn_bench_callgrind
// (parse_hit_objects_section, inclusive).
//
// The stages are built in favour of the bitmap design: the sections are copied into padded
// buffers, so no block needs a bounds check near the input end, and no line is validated.
//   classify_blocks   every 64-byte block into seven bitmaps (line ends, commas, bars, colons,
//                     digits, minus signs, points), kept in a chunk buffer as a second stage
//                     would read them
//   index_lines       classify_blocks, then the start of every line written to an index
//   index_structure   classify_blocks, then the position of every byte that is not a digit (every
//                     field boundary) written to an index, eight at a time (as simdjson flattens
//                     its structural bits)
//
// Usage: tarn_bench_structure_floor <corpus directory> [input name]
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "simd/block.h"

namespace {

constexpr std::size_t kBlock = 64;  // bytes per bitmap word
constexpr std::size_t kChunkBlocks = 64;  // 4 KiB of input per chunk
constexpr std::size_t kPadding = kBlock;

enum Bitmap { kLineEnds, kCommas, kBars, kColons, kDigits, kSigns, kPoints, kBitmaps };

struct Chunk {
  uint64_t bitmaps[kBitmaps][kChunkBlocks];
  uint32_t index[kChunkBlocks * kBlock + 8];  // room for the eight unconditional writes
};

// The [HitObjects] section of each file, from the line after its header to the next header or
// the end, each followed by zero bytes so whole blocks can be loaded.
struct Sections {
  std::vector<std::string> padded;
  uint64_t bytes = 0;
};

Sections hit_object_sections(const tarn::bench::Input& input) {
  Sections sections;
  for (const tarn::bench::InputFile& file : input.files) {
    const std::string_view text = file.bytes;
    std::size_t header = text.find("[HitObjects]");
    if (header == std::string_view::npos) continue;
    std::size_t first = text.find('\n', header);
    first = first == std::string_view::npos ? text.size() : first + 1;
    std::size_t last = text.find("\n[", first);
    last = last == std::string_view::npos ? text.size() : last + 1;
    std::string section(text.substr(first, last - first));
    sections.bytes += section.size();
    section.append(kPadding, '\0');
    sections.padded.push_back(std::move(section));
  }
  return sections;
}

// The seven bitmaps of one 64-byte block, by the engine's own byte classes (simd/block.h).
inline void classify(const unsigned char* p, Chunk* chunk, std::size_t block) {
  using tarn::simd::Splat;
  const __m256i low = tarn::simd::load_block(p);
  const __m256i high = tarn::simd::load_block(p + 32);
  const auto both = [&](auto mask_of) {
    return tarn::simd::join_masks(mask_of(low), mask_of(high));
  };
  const auto bytes = [&](Splat which) {
    return both([which](__m256i v) { return tarn::simd::byte_mask(v, which); });
  };
  chunk->bitmaps[kLineEnds][block] = both([](__m256i v) { return tarn::simd::line_end_mask(v); });
  chunk->bitmaps[kCommas][block] = bytes(Splat::Comma);
  chunk->bitmaps[kBars][block] = bytes(Splat::Bar);
  chunk->bitmaps[kColons][block] = bytes(Splat::Colon);
  chunk->bitmaps[kDigits][block] = both([](__m256i v) { return tarn::simd::digit_mask(v); });
  chunk->bitmaps[kSigns][block] = bytes(Splat::Minus);
  chunk->bitmaps[kPoints][block] = bytes(Splat::Dot);
}

// The blocks of one chunk; returns how many.
inline std::size_t classify_chunk(const unsigned char* p, const unsigned char* end,
                                  Chunk* chunk) {
  std::size_t blocks = 0;
  for (; blocks < kChunkBlocks && p < end; ++blocks, p += kBlock) classify(p, chunk, blocks);
  return blocks;
}

// The positions of the set bits of one block, written eight at a time; returns the new count.
inline std::size_t flatten(uint64_t bits, uint32_t base, uint32_t* index, std::size_t count) {
  const int set = std::popcount(bits);
  uint32_t* out = index + count;
  for (int i = 0; i < 8; ++i) {
    out[i] = base + static_cast<uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
  }
  for (int i = 8; i < set; ++i) {
    out[i] = base + static_cast<uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
  }
  return count + static_cast<std::size_t>(set);
}

// Classifies every chunk of every section, then hands it to index_chunk(blocks, chunk,
// section_start), which writes what it indexes to chunk->index and returns how many entries.
template <typename IndexChunk>
[[gnu::always_inline]] inline uint64_t over_chunks(const Sections* sections, Chunk* chunk,
                                                   IndexChunk index_chunk) {
  uint64_t entries = 0;
  for (const std::string& section : sections->padded) {
    const auto* p = reinterpret_cast<const unsigned char*>(section.data());
    const unsigned char* end = p + (section.size() - kPadding);
    bool section_start = true;
    for (; p < end; p += kChunkBlocks * kBlock, section_start = false) {
      entries += index_chunk(classify_chunk(p, end, chunk), chunk, section_start);
      // The bitmaps and the index are the stage's output: keep the compiler from dropping them.
      asm volatile("" : : "r"(chunk) : "memory");
    }
  }
  return entries;
}

}  // namespace

extern "C" __attribute__((noinline)) uint64_t classify_blocks(const Sections* sections,
                                                              Chunk* chunk) {
  return over_chunks(sections, chunk,
                     [](std::size_t blocks, Chunk*, bool) { return uint64_t{blocks}; });
}

extern "C" __attribute__((noinline)) uint64_t index_lines(const Sections* sections,
                                                          Chunk* chunk) {
  uint64_t previous_end = 1;
  return over_chunks(sections, chunk, [&](std::size_t blocks, Chunk* c, bool section_start) {
    if (section_start) previous_end = 1;  // a section starts a line
    std::size_t count = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
      const uint64_t ends = c->bitmaps[kLineEnds][b];
      // A line starts after a line end, at a byte that is not one (CR LF ends one line).
      const uint64_t starts = ((ends << 1) | previous_end) & ~ends;
      previous_end = ends >> 63;
      count = flatten(starts, static_cast<uint32_t>(b * kBlock), c->index, count);
    }
    return uint64_t{count};
  });
}

extern "C" __attribute__((noinline)) uint64_t index_structure(const Sections* sections,
                                                              Chunk* chunk) {
  return over_chunks(sections, chunk, [](std::size_t blocks, Chunk* c, bool) {
    std::size_t count = 0;
    for (std::size_t b = 0; b < blocks; ++b)
      count = flatten(~c->bitmaps[kDigits][b], static_cast<uint32_t>(b * kBlock), c->index, count);
    return uint64_t{count};
  });
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus directory> [input name]\n", argv[0]);
    return 2;
  }
  const std::string wanted = argc > 2 ? argv[2] : "realistic";
  const tarn::bench::Input input = tarn::bench::load_input(argv[1], wanted);
  const Sections sections = hit_object_sections(input);
  static Chunk chunk;
  const uint64_t blocks = classify_blocks(&sections, &chunk);
  const uint64_t lines = index_lines(&sections, &chunk);
  const uint64_t positions = index_structure(&sections, &chunk);
  std::printf("input=%s hit_object_bytes=%llu blocks=%llu lines=%llu positions=%llu\n",
              input.name.c_str(), static_cast<unsigned long long>(sections.bytes),
              static_cast<unsigned long long>(blocks), static_cast<unsigned long long>(lines),
              static_cast<unsigned long long>(positions));
  return 0;
}
