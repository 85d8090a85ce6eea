/*
 * Rewrites SQL with :NAME parameters into SQL with '?' markers in one pass from left to right. The
 * main loop decides what begins at the current position. The copy helpers take over a whole
 * literal, quoted identifier or comment and return the position after it, so that nothing inside
 * is taken for a parameter.
 */
#include "platform/firebird/named_parameters.h"
#include "platform/ascii.h"

#include "platform/error.h"

namespace korvo::platform::firebird {
namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Copies a run that ends with `closing` (doubled closings stay inside it).
std::size_t copyQuoted(std::string_view sql, std::size_t pos, char closing, std::string& out) {
  out += sql[pos++];
  while (pos < sql.size()) {
    char c = sql[pos++];
    out += c;
    if (c == closing) {
      // In 'it''s' the doubled quote belongs to the text, so both characters are copied and the
      // run goes on.
      if (pos < sql.size() && sql[pos] == closing) {
        out += sql[pos++];
      } else {
        break;
      }
    }
  }
  return pos;
}

std::size_t copyUntil(std::string_view sql, std::size_t pos, std::string_view end, std::string& out) {
  auto found = sql.find(end, pos);
  // Without an end mark the run reaches to the end of the SQL, as with a line comment on the last
  // line.
  auto stop = found == std::string_view::npos ? sql.size() : found + end.size();
  out.append(sql.substr(pos, stop - pos));
  return stop;
}

}  // namespace

PositionalSql toPositionalMarkers(std::string_view sql) {
  PositionalSql result;
  result.text.reserve(sql.size());
  std::size_t pos = 0;
  while (pos < sql.size()) {
    char c = sql[pos];
    char following = pos + 1 < sql.size() ? sql[pos + 1] : '\0';
    if (c == '\'' || c == '"') {
      pos = copyQuoted(sql, pos, c, result.text);
    } else if (c == '-' && following == '-') {
      pos = copyUntil(sql, pos, "\n", result.text);
    } else if (c == '/' && following == '*') {
      pos = copyUntil(sql, pos, "*/", result.text);
    } else if (c == ':' && isNameStart(following)) {
      // For ":id_1," the name becomes "ID_1" and the scan goes on at the comma.
      auto end = pos + 1;
      while (end < sql.size() && isNamePart(sql[end])) ++end;
      auto name = toAsciiUpper(sql.substr(pos + 1, end - pos - 1));
      result.names.push_back(std::move(name));
      result.text += '?';
      pos = end;
    } else if (c == '?') {
      throw Error("SQL parameters must be named (:NAME), not '?'");
    } else {
      result.text += c;
      ++pos;
    }
  }
  return result;
}

}  // namespace korvo::platform::firebird
