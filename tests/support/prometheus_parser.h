#pragma once

// The Prometheus text format read by a parser no one here wrote: the one of
// the official Python client (Debian's python3-prometheus-client), through
// tests/support/prometheus_parse.py.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/temp_dir.h"

namespace korvo::testing {

struct PrometheusParse {
  bool available = false;  // python3 with prometheus_client is installed
  bool parsed = false;
  nlohmann::json families;  // [{name, type, samples: [{name, labels, value}]}]
  std::string errors;
};

inline PrometheusParse parseWithPrometheusClient(const std::string& exposition) {
  TempDir scratch;
  const auto input = scratch.path() / "metrics.txt";
  const auto output = scratch.path() / "families.json";
  const auto errors = scratch.path() / "errors.txt";
  std::ofstream(input, std::ios::binary) << exposition;
  const std::filesystem::path script = std::filesystem::path(KORVO_TESTS_SOURCE_DIR) / "support/prometheus_parse.py";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' < '" + input.string() + "' > '" +
                              output.string() + "' 2> '" + errors.string() + "'";
  const int status = std::system(command.c_str());
  PrometheusParse result;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.available = code != 3 && code != 127 && std::filesystem::exists("/usr/bin/python3");
  std::ifstream errorText(errors);
  result.errors.assign(std::istreambuf_iterator<char>(errorText), {});
  if (code != 0) return result;
  std::ifstream json(output);
  result.families = nlohmann::json::parse(json);
  result.parsed = true;
  return result;
}

// The value of the sample `name` with exactly `labels`; nothing when absent.
inline std::optional<double> sampleValue(const nlohmann::json& families, const std::string& name,
                                         const nlohmann::json& labels = nlohmann::json::object()) {
  for (const auto& family : families) {
    for (const auto& sample : family["samples"]) {
      if (sample["name"] == name && sample["labels"] == labels) return sample["value"].get<double>();
    }
  }
  return std::nullopt;
}

}  // namespace korvo::testing
