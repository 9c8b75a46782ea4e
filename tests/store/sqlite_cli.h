// SqliteCli: the real sqlite3 command-line tool, for building fixture files
// with plain SQL and for inspecting what our code wrote.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo::testing {

// The folder of the SQL fixture scripts.
std::filesystem::path fixtureFolder();

// Runs the fixture script `name` (without ".sql") into a new file at `file`.
// Fails the test (ADD_FAILURE) when the tool reports an error.
void buildFixture(const std::string& name, const std::filesystem::path& file);

// Runs `sql` on `file` and gives the rows in the tool's JSON mode (an empty
// list when there are none).
nlohmann::json cliQuery(const std::filesystem::path& file, const std::string& sql);
// Runs `sql` (any number of statements, of any length) on `file`.
void cliScript(const std::filesystem::path& file, const std::string& sql);
// The first column of the first row as text ("" when there is none).
std::string cliScalar(const std::filesystem::path& file, const std::string& sql);

// The whole content of `file` as the tool's ".dump" writes it: every table,
// index and row, the search index's own tables included.
std::string cliDump(const std::filesystem::path& file);

// The bytes of a file.
std::string fileBytes(const std::filesystem::path& file);

}  // namespace vellumo::testing
