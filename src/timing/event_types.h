// The [Events] type words that have a reader; every other type is only counted.
#pragma once

#include <array>

#include "text/hash_table.h"
#include "timing/events.h"

namespace tarn {

using EventKeyEntry = KeyEntry<EventHandler>;

inline constexpr auto EventTypeTable = make_hash_table(std::array<EventKeyEntry, 5>{{
    {0, "0", &on_background_event, 0},
    {0, "1", &on_video_event, 0},
    {0, "Video", &on_video_event, 0},
    {0, "2", &on_break_event, 0},
    {0, "Break", &on_break_event, 0},
}});

// The shape the format fixes.
static_assert(EventTypeTable.slots.size() == 16 && EventTypeTable.longest == 5);

}  // namespace tarn
