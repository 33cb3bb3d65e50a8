// Pieces every subcommand shares: the engine, section names, reading inputs with clear messages.
#pragma once

#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarn/tarn.hpp"

namespace tarn::tool {

// Exit statuses shared by the subcommands.
enum Status : int { Clean = 0, Rejected = 1, Unreadable = 2 };

// Loads the engine (the scalar build when asked); prints the reason and returns nothing when no
// engine can be loaded.
std::optional<Engine> load_engine(bool scalar);

// "general,editor,..." to flag bits (tarn/section_names.hpp). Throws std::invalid_argument naming
// the unknown word.
ParseFlags parse_section_names(const std::string& list);

// The file name that stands for standard input.
inline const std::filesystem::path kStandardInput = "-";

// Called first thing in main: when standard input is closed, descriptor 0 is taken by /dev/null
// (so that no file opened later takes it and is read as standard input), and reading standard
// input then fails with "standard input is closed".
void claim_standard_input() noexcept;

// Standard input read to its end (never mapped: it may be a file that grows or shrinks meanwhile).
// Throws tarn::Error when it is closed or cannot be read.
Buffer read_standard_input();

// Reads (or, from 8 MiB, maps) a file for a subcommand, standard input for "-"; prints
// "tarn: PATH: <why>" and returns nothing on failure.
std::optional<Buffer> read_input(const std::filesystem::path& path);

// The warning every subcommand gives for an input with neither a version line nor a section
// header (tarn::looks_like_beatmap false), as one line ending in "\n".
std::string not_a_beatmap_warning(const std::string& name, bool empty);

// What check and dump say about an input's first lines: that warning, or a note when it has
// sections but no version line; empty when neither applies.
std::string preamble_message(const std::string& name, std::span<const unsigned char> input,
                             int32_t assumed_version);

}  // namespace tarn::tool
