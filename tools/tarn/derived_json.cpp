/*
 * Renders the derived values of a map as a JSON array with one object per derived object, in the
 * order derive_objects yields them.
 */
#include "derived_json.hpp"

namespace tarn::tool {

Json derived_json(const BeatmapView& map) {
  Json objects = Json::array();
  for (const DerivedObject& d : derive_objects(map)) {
    Json k = Json::object();
    k["TimingPointIndex"] = d.TimingPointIndex;
    k["UninheritedPointIndex"] = d.UninheritedPointIndex;
    k["BeatLength"] = json_number(d.BeatLength);
    k["SliderVelocity"] = json_number(d.SliderVelocity);
    k["SlideDuration"] = json_number(d.SlideDuration);
    k["EndTime"] = json_number(d.EndTime);
    k["ComboIndex"] = d.ComboIndex;
    k["ComboNumber"] = d.ComboNumber;
    k["ComboColourIndex"] = d.ComboColourIndex;
    // Compared with zero so that the output is a JSON true or false, not a number.
    k["Kiai"] = d.Kiai != 0;
    Json flags = Json::array();
    // Names follow the table's order, and an object with no listed bit set still gets an empty
    // array.
    for (const DerivedFlagName& flag : kDerivedFlagNames)
      if (d.Flags & flag.bit) flags.push_back(flag.name);
    k["Flags"] = std::move(flags);
    objects.push_back(std::move(k));
  }
  return objects;
}

}  // namespace tarn::tool
