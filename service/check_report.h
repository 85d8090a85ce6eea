#pragma once

#include <chrono>
#include <span>
#include <string>

namespace korvo::service {

// One line of `davudizevurazidiz --check`: which check, on what, whether it
// holds, why (for a check that holds, a short fact), and how long it took.
struct CheckResult {
  std::string name;    // "settings", "database", "erp", "http port", ...
  std::string target;  // which one, where a check runs per station or port; may be empty
  bool ok = false;
  std::string detail;
  std::chrono::milliseconds elapsed{0};
  bool warning = false;  // holds, but wants the technician's eye: WARN, exit status unchanged
};

// Whether there are results and every one holds.
bool allHold(std::span<const CheckResult> results);

// One line per result: the verdict (OK, WARN or FAIL), the name with its target,
// the detail on one line and the time it took, e.g.
//   OK    database                 raviduda.sqlite passes quick_check, schema version 18 (2 ms)
// Columns stay aligned while name and target fit in 24 characters.
std::string textReport(std::span<const CheckResult> results);

// The same as one JSON object on one line:
//   {"ok":false,"checks":[{"name":"erp","target":"...","ok":false,"warning":false,"detail":"...","ms":12}]}
// Bytes that are not UTF-8 come out as U+FFFD.
std::string jsonReport(std::span<const CheckResult> results);

}  // namespace korvo::service
