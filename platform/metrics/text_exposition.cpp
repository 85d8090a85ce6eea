#include "platform/metrics/text_exposition.h"

#include <charconv>
#include <cmath>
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

void appendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value > 0 ? "+Inf" : "-Inf";
  } else {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc{} ? end : buffer);
  }
}

template <class Integer>
void appendInteger(std::string& out, Integer value) {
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

void TextExposition::begin(std::string_view name, std::initializer_list<Label> labels) {
  text_.append(name);
  if (labels.size() > 0) {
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
}

void TextExposition::sample(std::string_view name, double value, std::initializer_list<Label> labels) {
  begin(name, labels);
  appendNumber(text_, value);
  text_ += '\n';
}

void TextExposition::sample(std::string_view name, std::uint64_t value, std::initializer_list<Label> labels) {
  begin(name, labels);
  appendInteger(text_, value);
  text_ += '\n';
}

void TextExposition::sample(std::string_view name, std::int64_t value, std::initializer_list<Label> labels) {
  begin(name, labels);
  appendInteger(text_, value);
  text_ += '\n';
}

void TextExposition::histogram(std::string_view name, const Histogram::Snapshot& snapshot, const Label* label) {
  const std::string bucket = std::string(name) + "_bucket";
  char bound[32];
  for (std::size_t i = 0; i < Histogram::kBounds.size(); ++i) {
    const auto [end, error] = std::to_chars(bound, bound + sizeof bound, Histogram::kBounds[i]);
    const std::string_view le(bound, error == std::errc{} ? static_cast<std::size_t>(end - bound) : 0);
    if (label)
      sample(bucket, snapshot.cumulative[i], {*label, {"le", le}});
    else
      sample(bucket, snapshot.cumulative[i], {{"le", le}});
  }
  if (label) {
    sample(bucket, snapshot.count, {*label, {"le", "+Inf"}});
    sample(std::string(name) + "_sum", snapshot.sumSeconds, {*label});
    sample(std::string(name) + "_count", snapshot.count, {*label});
  } else {
    sample(bucket, snapshot.count, {{"le", "+Inf"}});
    sample(std::string(name) + "_sum", snapshot.sumSeconds);
    sample(std::string(name) + "_count", snapshot.count);
  }
}

}  // namespace korvo::platform::metrics
