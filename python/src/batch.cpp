#include "batch.hpp"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "beatmap_result.hpp"
#include "errors.hpp"
#include "parse_entry.hpp"
#include "parse_settings.hpp"
#include "tarn/buffer.hpp"
#include "tarn/engine.hpp"
#include "tarn/error.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

enum class ErrorPolicy { Return, Raise };

// One item of the batch: a file, or bytes copied from a bytes-like item (copied with the GIL held,
// so that workers never read memory Python code may change).
struct Input {
  std::filesystem::path path;
  std::optional<Buffer> bytes;
};

struct Slot {
  std::optional<ParsedBeatmap> parsed;
  std::optional<Error> error;
  bool done = false;
};

class Batch {
 public:
  Batch(std::vector<Input> paths, unsigned threads, const Engine& engine, ParseOptions options,
        ErrorPolicy policy)
      : paths_(std::move(paths)),
        slots_(paths_.size()),
        engine_(engine),
        options_(std::move(options)),
        policy_(policy),
        window_(std::size_t{4} * threads),
        run_(std::size_t{2} * threads) {
    const unsigned workers = static_cast<unsigned>(
        std::min<std::size_t>(threads, std::max<std::size_t>(1, paths_.size())));
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
  }

  ~Batch() { close(); }

  std::size_t size() const noexcept { return paths_.size(); }

  // The next result in input order: a Beatmap, or the exception object of an unreadable file.
  py::object next() {
    if (closed_ || consumed_ >= paths_.size()) throw py::stop_iteration();
    Slot slot;
    bool wake_workers;
    {
      py::gil_scoped_release unlocked;
      std::unique_lock lock(mutex_);
      if (!slots_[consumed_].done) {
        // Asleep, it waits for a run of files rather than the next one, so that it is woken
        // once per run rather than once per file (a wake-up is a system call and a switch of
        // threads each time, which the workers' cores pay for).
        wanted_end_ = std::min(paths_.size(), consumed_ + run_);
        consumer_waiting_ = true;
        // close() from another thread wakes it too.
        finished_.wait(lock, [&] { return stopping_ || wanted_done(); });
        consumer_waiting_ = false;
        if (!slots_[consumed_].done) {
          consumed_ = paths_.size();
          throw py::stop_iteration();
        }
      }
      slot = std::move(slots_[consumed_]);
      slots_[consumed_] = Slot{};
      ++consumed_;
      wake_workers = workers_waiting_ != 0;
    }
    // Only for a worker that sleeps: one a window ahead of the consumer.
    if (wake_workers) claimable_.notify_all();
    if (slot.error) {
      if (policy_ == ErrorPolicy::Raise) {
        close();  // the batch ends at the first unreadable file
        raise(*slot.error);
      }
      return exception_object(*slot.error);
    }
    return py::cast(BeatmapResult(std::move(*slot.parsed), nullptr, engine_, options_.flags));
  }

  // Stops the workers after the files they are parsing; idempotent.
  void close() {
    closed_ = true;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    claimable_.notify_all();
    finished_.notify_all();
    if (workers_.empty()) return;
    py::gil_scoped_release unlocked;
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

 private:
  // Every file from the next one for Python up to wanted_end_ is parsed (mutex_ held).
  bool wanted_done() const {
    for (std::size_t i = consumed_; i < wanted_end_; ++i) {
      if (!slots_[i].done) return false;
    }
    return true;
  }

  void work() {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex_);
        const auto may_claim = [&] {
          return stopping_ || next_ >= paths_.size() || next_ < consumed_ + window_;
        };
        if (!may_claim()) {
          ++workers_waiting_;
          claimable_.wait(lock, may_claim);
          --workers_waiting_;
        }
        if (stopping_ || next_ >= paths_.size()) return;
        i = next_++;
      }
      Slot slot;
      try {
        // Files are read, not mapped: a mapped file cut short later would fault on access.
        Input& input = paths_[i];
        slot.parsed.emplace(input.bytes ? engine_.parse(std::move(*input.bytes), options_)
                                        : engine_.parse(Buffer::read_file(input.path), options_));
      } catch (const Error& e) {
        slot.error.emplace(e);
      } catch (const std::exception& e) {
        slot.error.emplace(ErrorCode::ReadFailed, e.what(), paths_[i].path);
      }
      slot.done = true;
      bool wake_consumer;
      {
        std::lock_guard lock(mutex_);
        slots_[i] = std::move(slot);
        wake_consumer = consumer_waiting_ && i < wanted_end_ && wanted_done();
      }
      if (wake_consumer) finished_.notify_one();
    }
  }

  std::vector<Input> paths_;  // a worker moves out the bytes of the item it takes
  std::vector<Slot> slots_;
  const Engine& engine_;
  const ParseOptions options_;
  const ErrorPolicy policy_;
  const std::size_t window_;
  const std::size_t run_;  // files a sleeping consumer waits for (within the window)
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable claimable_, finished_;
  std::size_t next_ = 0;           // the next file a worker takes
  std::size_t consumed_ = 0;       // the next file handed to Python
  bool consumer_waiting_ = false;  // next() sleeps until the files up to wanted_end_ are done
  std::size_t wanted_end_ = 0;
  unsigned workers_waiting_ = 0;  // workers asleep until the window moves
  bool stopping_ = false;
  bool closed_ = false;  // only touched with the GIL held
};

unsigned thread_count(const py::object& threads) {
  if (threads.is_none()) return std::max(1u, std::thread::hardware_concurrency());
  if (!PyLong_Check(threads.ptr()) || PyBool_Check(threads.ptr()))
    throw py::type_error("threads must be None or an int, got " +
                         py::repr(threads).cast<std::string>());
  const long long n = threads.cast<long long>();
  if (n < 1 || n > 1024)
    throw py::value_error("threads must be between 1 and 1024, got " + std::to_string(n));
  return static_cast<unsigned>(n);
}

ErrorPolicy error_policy(const py::object& errors) {
  if (py::isinstance<py::str>(errors)) {
    const std::string name = errors.cast<std::string>();
    if (name == "return") return ErrorPolicy::Return;
    if (name == "raise") return ErrorPolicy::Raise;
  }
  throw py::value_error("errors must be \"return\" or \"raise\", got " +
                        py::repr(errors).cast<std::string>());
}

std::unique_ptr<Batch> parse_many(const py::object& paths, const py::object& threads,
                                  const py::object& sections, const py::object& backend,
                                  const py::object& errors) {
  if (source_path(paths) || py::isinstance<py::bytes>(paths) ||
      !py::isinstance<py::iterable>(paths))
    throw py::type_error("paths must be an iterable of paths, got " +
                         py::repr(paths).cast<std::string>() + " (use tarn.scan for a directory)");
  std::vector<Input> files;
  for (py::handle item : paths) {
    if (std::optional<std::filesystem::path> path = source_path(item)) {
      files.push_back({std::move(*path), std::nullopt});
      continue;
    }
    Py_buffer view;
    if (PyObject_GetBuffer(item.ptr(), &view, PyBUF_SIMPLE) != 0) {
      PyErr_Clear();
      throw py::type_error(
          "parse_many takes paths (str or os.PathLike) or bytes-like objects, got " +
          std::string(Py_TYPE(item.ptr())->tp_name) + " at position " +
          std::to_string(files.size()));
    }
    Buffer copy = Buffer::copy_of(
        std::span(static_cast<const unsigned char*>(view.buf), static_cast<std::size_t>(view.len)));
    PyBuffer_Release(&view);
    files.push_back({"<bytes " + std::to_string(files.size()) + ">", std::move(copy)});
  }
  const unsigned n = thread_count(threads);
  const ErrorPolicy policy = error_policy(errors);
  ParseOptions options = parse_options(sections);
  const Engine& engine = engine_for(backend);
  return std::make_unique<Batch>(std::move(files), n, engine, std::move(options), policy);
}

}  // namespace

void bind_batch(py::module_& module) {
  py::class_<Batch>(module, "ParseManyIterator",
                    "Results of tarn.parse_many, in input order; len() is the number of files.")
      .def("__iter__", [](py::handle self) { return self; })
      .def("__next__", &Batch::next)
      .def("__len__", &Batch::size)
      .def("close", &Batch::close, "Stop the workers; files not yet handed out are dropped.")
      .def("__enter__", [](py::handle self) { return self; })
      .def("__exit__", [](Batch& self, py::args) { self.close(); });

  module.def("parse_many", &parse_many, py::arg("paths"), py::kw_only(),
             py::arg("threads") = py::none(), py::arg("sections") = py::none(),
             py::arg("backend") = py::none(), py::arg("errors") = "return",
             R"doc(parse_many(paths, *, threads=None, sections=None, backend=None, errors='return')
--

Parse many files on a pool of threads; iterate over the results in input order.

paths: an iterable of paths (str or os.PathLike), e.g. tarn.find_beatmaps(directory), or of
  bytes-like objects (each a beatmap's content, copied when the call is made), or both.
threads: worker threads (default: one per core). The files are read and parsed without the GIL.
sections, backend: as for tarn.parse.
errors: "return" (default) puts the exception of a file that cannot be read (FileNotFoundError,
  IsADirectoryError, OSError) in its place and goes on; "raise" raises it there and ends the
  batch.

Workers stay at most 4 files per thread ahead of the consumer, so a long batch does not hold
every result at once.)doc");
}

}  // namespace tarn::python
