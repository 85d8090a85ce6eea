#include "servermethods/integrador_log.h"

#include "servermethods/published_methods.h"

namespace korvo {
namespace {

using platform::JournalPriority;

// The arrow after the method's name; an error line has no blank after it.
constexpr std::string_view kArrow = " -->";

// The published method whose name follows `prefix` and ends at the next arrow.
std::string_view methodAfter(std::string_view line, std::string_view prefix) {
  if (!line.starts_with(prefix)) return {};
  const auto rest = line.substr(prefix.size());
  const auto end = rest.find(kArrow);
  if (end == std::string_view::npos) return {};
  return publishedMethodName(rest.substr(0, end)).value_or(std::string_view());
}

}  // namespace

IntegradorLineFields integradorLineFields(std::string_view line) noexcept {
  if (line.starts_with(kLinhaErro)) return {JournalPriority::error, methodAfter(line, kLinhaErro)};
  if (line.starts_with(kLinhaConectarMongo)) return {JournalPriority::error, {}};
  if (line.starts_with(kLinhaErpConectado) && line.substr(kLinhaErpConectado.size()) == "False") {
    return {JournalPriority::warning, {}};
  }
  return {JournalPriority::info, methodAfter(line, kLinhaMetodo)};
}

}  // namespace korvo
