// The inputs every reliability test walks through: the fixtures, the fuzz seed corpus, and
// inputs too large or too regular to be committed, built here.
#pragma once

#include <string>
#include <vector>

namespace tarn::test {

struct NamedInput {
  std::string name;
  std::string bytes;
};

// Every file under tests/data and fuzz/corpus (directories that do not exist are skipped).
const std::vector<NamedInput>& file_inputs();

// Long runs of space, huge lines, many objects, long slider paths and pseudo-random text from
// the format's own alphabet.
const std::vector<NamedInput>& generated_inputs();

// Both of the above.
std::vector<const NamedInput*> all_inputs();

// Dense whole beatmaps (from the seed corpus) whose every prefix and suffix is worth parsing.
std::vector<const NamedInput*> dense_beatmaps();

}  // namespace tarn::test
