/*
 * Turns check results into one overall verdict, an aligned text report or a JSON object. Both
 * reports keep the order of the results. The text form flattens names and details to one line
 * before padding, while the JSON form leaves escaping to the serializer and takes its top-level
 * verdict from allHold.
 */
#include "service/check_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace korvo::service {
namespace {

constexpr std::size_t kVerdictWidth = 6;
constexpr std::size_t kLabelWidth = 25;

// Messages of the ERP client span several lines; a report line must not.
std::string oneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  bool blank = false;
  for (const char c : text) {
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
    if (control) {
      blank = true;
      continue;
    }
    // The space waits for the next printable character, so a run of control characters gives one
    // space and none is left at either end: "a\r\n\tb" becomes "a b".
    if (blank && !line.empty()) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

std::string padded(std::string text, std::size_t width) {
  // Leaves at least one space after the text: 24 characters fill a width of 25, and 30 grow to 31.
  text.resize(std::max(width, text.size() + 1), ' ');
  return text;
}

}  // namespace

bool allHold(std::span<const CheckResult> results) {
  // all_of is true for an empty range, hence the separate test.
  return !results.empty() && std::all_of(results.begin(), results.end(), [](const auto& r) { return r.ok; });
}

std::string textReport(std::span<const CheckResult> results) {
  std::string report;
  for (const auto& result : results) {
    const auto label = result.target.empty() ? result.name : result.name + " " + result.target;
    // A failure outranks a warning.
    const auto verdict = !result.ok ? "FAIL" : result.warning ? "WARN" : "OK";
    report += padded(verdict, kVerdictWidth) + padded(oneLine(label), kLabelWidth) + oneLine(result.detail) + " (" +
              std::to_string(result.elapsed.count()) + " ms)\n";
  }
  return report;
}

std::string jsonReport(std::span<const CheckResult> results) {
  auto checks = nlohmann::ordered_json::array();
  for (const auto& result : results) {
    checks.push_back({{"name", result.name},
                      {"target", result.target},
                      {"ok", result.ok},
                      {"warning", result.ok && result.warning},
                      {"detail", result.detail},
                      {"ms", result.elapsed.count()}});
  }
  const nlohmann::ordered_json report{{"ok", allHold(results)}, {"checks", std::move(checks)}};
  // Without the replace handler, dump throws on invalid UTF-8.
  return report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace korvo::service
