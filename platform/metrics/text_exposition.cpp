/*
 * Builds a scrape answer by appending to one growing string. The caller opens a family, then adds
 * its samples or a histogram; nothing here checks that order. All sample lines pass through
 * write(), which escapes label values and picks the number format by type.
 */
#include "platform/metrics/text_exposition.h"

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <system_error>

namespace korvo::platform::metrics {
namespace {

// Label values escape backslash, double quote and line feed; help text
// escapes backslash and line feed.
void appendEscaped(std::string& out, std::string_view text, bool quoteToo) {
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' && quoteToo)
      out += "\\\"";
    else
      out += c;
  }
}

// Infinity and NaN are spelled out here because to_chars would write "inf" and "nan" instead.
void appendValue(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value > 0 ? "+Inf" : "-Inf";
  } else {
    // to_chars gives the shortest text that reads back as the same double, whatever the locale; 32
    // characters are enough for it.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc{} ? end : buffer);
  }
}

template <std::integral Integer>
void appendValue(std::string& out, Integer value) {
  // Room for the longest 64-bit values: 20 digits unsigned, or a sign and 19 digits.
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, error == std::errc{} ? end : buffer);
}

}  // namespace

void TextExposition::family(std::string_view name, std::string_view type, std::string_view help) {
  text_.append("# HELP ").append(name).append(" ");
  appendEscaped(text_, help, false);
  text_.append("\n# TYPE ").append(name).append(" ").append(type).append("\n");
}

// Keeps integers apart from doubles down to appendValue, so a large counter is printed exactly.
// Without labels the braces are left out.
template <class Number>
void TextExposition::write(std::string_view name, Number value, std::span<const Label> labels) {
  text_.append(name);
  if (!labels.empty()) {
    text_ += '{';
    bool first = true;
    for (const auto& label : labels) {
      if (!first) text_ += ',';
      first = false;
      text_.append(label.name).append("=\"");
      appendEscaped(text_, label.value, true);
      text_ += '"';
    }
    text_ += '}';
  }
  text_ += ' ';
  appendValue(text_, value);
  text_ += '\n';
}

void TextExposition::sample(std::string_view name, double value, std::initializer_list<Label> labels) {
  write(name, value, labels);
}

void TextExposition::sample(std::string_view name, std::uint64_t value, std::initializer_list<Label> labels) {
  write(name, value, labels);
}

void TextExposition::sample(std::string_view name, std::int64_t value, std::initializer_list<Label> labels) {
  write(name, value, labels);
}

// For a histogram named h, this writes lines such as h_bucket{le="0.25"} in rising order of bound,
// then the +Inf bucket, h_sum and h_count.
void TextExposition::histogram(std::string_view name, const Histogram::Snapshot& snapshot, const Label* label) {
  // The caller's label, if any, then "le" for the buckets.
  std::array<Label, 2> labels{};
  const std::size_t own = label ? 1 : 0;
  if (label) labels[0] = *label;
  const std::span<const Label> ownLabels(labels.data(), own);
  // Both spans view the labels array, so each later change to labels[own] shows in bucketLabels,
  // while ownLabels stops before "le".
  const std::span<const Label> bucketLabels(labels.data(), own + 1);

  const std::string bucket = std::string(name) + "_bucket";
  char bound[32];
  for (std::size_t i = 0; i < Histogram::kBounds.size(); ++i) {
    const auto [end, error] = std::to_chars(bound, bound + sizeof bound, Histogram::kBounds[i]);
    // The label points into bound, which the next round overwrites; write() has copied the text by
    // then.
    labels[own] = {"le", std::string_view(bound, error == std::errc{} ? static_cast<std::size_t>(end - bound) : 0)};
    write(bucket, snapshot.cumulative[i], bucketLabels);
  }
  labels[own] = {"le", "+Inf"};
  write(bucket, snapshot.count, bucketLabels);
  write(std::string(name) + "_sum", snapshot.sumSeconds, ownLabels);
  write(std::string(name) + "_count", snapshot.count, ownLabels);
}

}  // namespace korvo::platform::metrics
