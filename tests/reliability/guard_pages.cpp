/*
 * Sets up memory in which a stray read or write hits an inaccessible page, and reports which input
 * was being parsed when that happens. A region keeps one inaccessible page on either side of a
 * writable window, and inputs and output arrays are placed at the chosen edge of such windows. A
 * record remembers its prepared state so that it can be reused for many parses. The fault label
 * works through file-level state shared with a signal handler, so only one label may be alive at a
 * time.
 */
#include "reliability/guard_pages.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tarn::test {
namespace {

std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// Capacity counts elements, while place and poison take bytes, hence the multiplication by
// sizeof(T).
template <typename T>
void place_array(GuardedRegion& region, OutArray<T>& out, uint64_t capacity, Edge edge) {
  T* data = reinterpret_cast<T*>(region.place(capacity * sizeof(T), edge));
  poison(data, capacity * sizeof(T));
  out = {data, capacity};
}

// Kept in static storage because the handler takes no argument of its own and must not allocate to
// find the text.
char fault_label[512];
struct sigaction previous_segv;
struct sigaction previous_bus;

// Runs inside a signal, possibly with the heap or stdio in a broken state, so it uses only write
// and sigaction, which are async-signal-safe.
void on_fault(int signal) {
  static const char kPrefix[] = "\nfault while parsing: ";
  (void)!write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
  (void)!write(STDERR_FILENO, fault_label, strnlen(fault_label, sizeof fault_label));
  (void)!write(STDERR_FILENO, "\n", 1);
  // Back to the earlier handler; returning re-runs the faulting access, which it then handles.
  sigaction(signal, signal == SIGSEGV ? &previous_segv : &previous_bus, nullptr);
}

}  // namespace

// Rounds up to whole pages, since protection applies per page. With 4096-byte pages, 5000 bytes
// give a window of 8192 and a mapping of 16384; 0 bytes still get one page. Everything is mapped
// without access first and only the window is opened, which leaves the outer two pages as guards.
GuardedRegion::GuardedRegion(std::size_t bytes) {
  const std::size_t page = page_size();
  size_ = (bytes + page - 1) / page * page;
  if (size_ == 0) size_ = page;
  mapping_size_ = size_ + 2 * page;
  void* m = mmap(nullptr, mapping_size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) std::abort();
  mapping_ = static_cast<unsigned char*>(m);
  window_ = mapping_ + page;
  if (mprotect(window_, size_, PROT_READ | PROT_WRITE) != 0) std::abort();
}

GuardedRegion::~GuardedRegion() { munmap(mapping_, mapping_size_); }

// Copies the bytes, so the source need not outlive this object. An empty input is presented as a
// null pointer with length 0.
GuardedInput::GuardedInput(std::string_view bytes, Edge edge)
    : region_(bytes.size()), length_(bytes.size()) {
  unsigned char* p = region_.place(bytes.size(), edge);
  std::memcpy(p, bytes.data(), bytes.size());
  data_ = bytes.empty() ? nullptr : p;
}

GuardedRecord::GuardedRecord(const ArrayCapacities& caps, const Beatmap& preset, Edge edge)
    : map(preset),
      breaks_(caps.breaks * sizeof(BreakPeriod)),
      combo_colours_(caps.combo_colours * sizeof(ComboColour)),
      timing_points_(caps.timing_points * sizeof(TimingPoint)),
      hit_objects_(caps.hit_objects * sizeof(HitObject)),
      sliders_(caps.sliders * sizeof(Slider)),
      path_segments_(caps.path_segments * sizeof(PathSegment)),
      control_points_(caps.control_points * sizeof(ControlPoint)),
      velocity_presets_(caps.velocity_presets * sizeof(double)) {
  place_array(breaks_, map.Breaks, caps.breaks, edge);
  place_array(combo_colours_, map.ComboColours, caps.combo_colours, edge);
  place_array(timing_points_, map.TimingPoints, caps.timing_points, edge);
  place_array(hit_objects_, map.HitObjects, caps.hit_objects, edge);
  place_array(sliders_, map.Sliders, caps.sliders, edge);
  place_array(path_segments_, map.PathSegments, caps.path_segments, edge);
  place_array(control_points_, map.ControlPoints, caps.control_points, edge);
  place_array(velocity_presets_, map.VelocityPresets, caps.velocity_presets, edge);
  // Taken after the arrays are placed, so the copy holds their addresses and capacities as well as
  // the preset fields.
  prepared_ = map;
  caps_ = caps;
}

// Restores the array headers along with the presets, then poisons the contents again so that
// elements from the previous parse cannot pass for new ones. The mappings are reused, which keeps
// this cheap enough to call per prefix.
void GuardedRecord::reset() {
  map = prepared_;
  poison(map.Breaks.data, caps_.breaks * sizeof(BreakPeriod));
  poison(map.ComboColours.data, caps_.combo_colours * sizeof(ComboColour));
  poison(map.TimingPoints.data, caps_.timing_points * sizeof(TimingPoint));
  poison(map.HitObjects.data, caps_.hit_objects * sizeof(HitObject));
  poison(map.Sliders.data, caps_.sliders * sizeof(Slider));
  poison(map.PathSegments.data, caps_.path_segments * sizeof(PathSegment));
  poison(map.ControlPoints.data, caps_.control_points * sizeof(ControlPoint));
  poison(map.VelocityPresets.data, caps_.velocity_presets * sizeof(double));
}

// At most 511 characters are copied, so the last byte of the zero-initialised buffer stays zero
// and a long label is cut short. The previous handlers are saved for on_fault and the destructor
// to put back.
FaultLabel::FaultLabel(const std::string& label) {
  std::strncpy(fault_label, label.c_str(), sizeof fault_label - 1);
  struct sigaction action {};
  action.sa_handler = on_fault;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previous_segv);
  sigaction(SIGBUS, &action, &previous_bus);
}

FaultLabel::~FaultLabel() {
  sigaction(SIGSEGV, &previous_segv, nullptr);
  sigaction(SIGBUS, &previous_bus, nullptr);
}

}  // namespace tarn::test
