#include "servermethods/korvo_answer.h"

namespace korvo {
namespace {

void appendPadded(std::string& out, int value, int width) {
  auto digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

}  // namespace

std::string korvoAnswer(const DateTime& at, std::string_view dateSeparator, std::string_view timeSeparator) {
  std::string out = "KorvoDavudizevuRazidiz executando em ";
  appendPadded(out, at.day, 2);
  out += dateSeparator;
  appendPadded(out, at.month, 2);
  out += dateSeparator;
  appendPadded(out, at.year, 4);
  out += ' ';
  appendPadded(out, at.hour, 2);
  out += timeSeparator;
  appendPadded(out, at.minute, 2);
  out += timeSeparator;
  appendPadded(out, at.second, 2);
  return out;
}

}  // namespace korvo
