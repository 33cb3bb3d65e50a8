// Pieces every subcommand shares: the engine, section names, reading inputs with clear messages.
#pragma once

#include <filesystem>
#include <iostream>
#include <optional>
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

// Reads (or, from 8 MiB, maps) a file for a subcommand; prints "tarn: PATH: <why>" and returns
// nothing on failure.
std::optional<Buffer> read_input(const std::filesystem::path& path);

// Prints a warning when the input has neither a version line nor a section header, and a note
// when it has sections but no version line.
void warn_if_not_beatmap(const std::filesystem::path& path, const Preamble& preamble,
                         int32_t assumed_version, std::ostream& err = std::cerr);

}  // namespace tarn::tool
