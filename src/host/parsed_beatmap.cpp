/*
 * Moves and destroys parsed results, handing an arena's memory to the block cache through
 * give_back.
 */
#include "tarn/parsed_beatmap.hpp"

#include "block_cache.hpp"

namespace tarn {

void ParsedBeatmap::ArenaRelease::operator()(std::byte* p) const noexcept { blocks::give_back(p); }

// With no stored survey, each call sizes input_ again, so those bytes must still be readable.
Survey ParsedBeatmap::survey() const noexcept { return survey_ ? *survey_ : tarn::survey(input_); }

ParsedBeatmap::ParsedBeatmap() noexcept = default;
ParsedBeatmap::ParsedBeatmap(ParsedBeatmap&&) noexcept = default;
ParsedBeatmap& ParsedBeatmap::operator=(ParsedBeatmap&&) noexcept = default;
ParsedBeatmap::~ParsedBeatmap() = default;

}  // namespace tarn
