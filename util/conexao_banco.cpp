#include "util/conexao_banco.h"

namespace korvo::util {
namespace {

// From the 0-based position `start` to the end; empty past the end.
std::string fromPosition(std::string_view text, std::size_t start) {
  return start < text.size() ? std::string(text.substr(start)) : std::string();
}

// The longest address that, followed by `suffix`, begins `conexao`.
const std::string* leadingAddress(std::string_view conexao, std::span<const std::string> addresses,
                                  std::string_view suffix) {
  const std::string* best = nullptr;
  for (const auto& address : addresses) {
    if (address.empty() || !conexao.starts_with(address) || !conexao.substr(address.size()).starts_with(suffix)) {
      continue;
    }
    if (best == nullptr || address.size() > best->size()) best = &address;
  }
  return best;
}

}  // namespace

std::string databasePathOf(std::string_view conexao, std::span<const std::string> localAddresses) {
  constexpr std::string_view kPortPrefix = "/305";
  constexpr std::string_view kLocal = "LOCALHOST";
  if (conexao.find(kPortPrefix) != std::string_view::npos) {
    // Host, "/305", one more digit and ":" come before the path.
    if (conexao.starts_with("LOCALHOST/305")) return fromPosition(conexao, kLocal.size() + kPortPrefix.size() + 2);
    if (const auto* address = leadingAddress(conexao, localAddresses, kPortPrefix)) {
      return fromPosition(conexao, address->size() + kPortPrefix.size() + 2);
    }
    return {};
  }
  if (conexao.starts_with(kLocal)) return fromPosition(conexao, kLocal.size() + 1);
  if (const auto* address = leadingAddress(conexao, localAddresses, "")) {
    return fromPosition(conexao, address->size() + 1);
  }
  return std::string(conexao);
}

}  // namespace korvo::util
