#pragma once

// Writes the Prometheus text exposition format, version 0.0.4: per metric
// family a "# HELP" and a "# TYPE" line, then its samples, one per line.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/metrics/metrics.h"

namespace korvo::platform::metrics {

// The content type a scrape answer goes out with.
inline constexpr std::string_view kTextContentType = "text/plain; version=0.0.4; charset=utf-8";

// One label of a sample. The name comes from this code; the value is escaped.
struct Label {
  std::string_view name;
  std::string_view value;
};

class TextExposition {
 public:
  // Starts a family. `name` and `help` come from this code, never from a
  // caller; help text is escaped all the same.
  void family(std::string_view name, std::string_view type, std::string_view help);

  void sample(std::string_view name, double value, std::initializer_list<Label> labels = {});
  void sample(std::string_view name, std::uint64_t value, std::initializer_list<Label> labels = {});
  void sample(std::string_view name, std::int64_t value, std::initializer_list<Label> labels = {});

  // The _bucket, _sum and _count samples of one histogram; `label` (optional)
  // is written before "le".
  void histogram(std::string_view name, const Histogram::Snapshot& snapshot, const Label* label = nullptr);

  const std::string& text() const noexcept { return text_; }

 private:
  template <class Number>
  void write(std::string_view name, Number value, std::span<const Label> labels);

  std::string text_;
};

}  // namespace korvo::platform::metrics
