/*
 * Computes the geometry of the whole map once, then builds one JSON object per hit object from it.
 * Path points and events lie in flat arrays shared by all objects, and per-object offsets cut out
 * the part that belongs to each slider. Object i of the geometry is matched with hit object i of
 * the map, so both must keep the same order.
 */
#include "geometry_json.hpp"

namespace tarn::tool {

Json geometry_json(const BeatmapView& map) {
  const MapGeometry g = compute_geometry(map);
  const std::span<const HitObject> objects = map.hit_objects();
  Json out = Json::array();
  for (std::size_t i = 0; i < g.objects.size(); ++i) {
    const ObjectGeometry& o = g.objects[i];
    Json k = Json::object();
    k["EndX"] = json_number(o.EndX);
    k["EndY"] = json_number(o.EndY);
    k["PathLength"] = json_number(o.PathLength);
    Json flags = Json::array();
    // Bits without an entry in the name table are left out of the list.
    for (const GeometryFlagName& flag : kGeometryFlagNames)
      if (o.Flags & flag.bit) flags.push_back(flag.name);
    k["Flags"] = std::move(flags);
    if (kind_of(objects[i]) == ObjectKind::Slider) {
      Json path = Json::array();
      // The range is half-open and reads entry i + 1, so the offsets need one more entry than
      // there are objects. Offsets 0, 0, 5 give object 0 no points and object 1 points 0 to 4.
      for (uint64_t p = g.path_offsets[i]; p < g.path_offsets[i + 1]; ++p) {
        const PathPoint& point = g.path_points[p];
        path.push_back(
            Json::array({json_number(point.X), json_number(point.Y), json_number(point.Distance)}));
      }
      k["Path"] = std::move(path);
      Json events = Json::array();
      for (uint64_t e = g.event_offsets[i]; e < g.event_offsets[i + 1]; ++e) {
        const ObjectEvent& event = g.events[e];
        Json v = Json::object();
        v["Kind"] = kEventKindNames[event.Kind];
        v["Time"] = json_number(event.Time);
        v["X"] = json_number(event.X);
        v["Y"] = json_number(event.Y);
        v["Span"] = event.Span;
        events.push_back(std::move(v));
      }
      k["Events"] = std::move(events);
    }
    out.push_back(std::move(k));
  }
  return out;
}

}  // namespace tarn::tool
