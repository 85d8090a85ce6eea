#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::platform {

class Settings;

// Hides the values of the secret settings in a text that leaves the process:
// a log line, a journal entry, a --check report. A peer's words are the usual
// carrier (a cloud error that quotes the login, a proxy that echoes the
// request), so each secret is looked for in every form it travels in: as it
// is, percent-encoded, and as the Base64 of an HTTP Basic `user:password`.
//
// A form of fewer than kAnywhereFrom characters is masked only where it
// stands as a value (delimited by blanks, quotes, brackets, '=', ':', ',',
// ';', '/', '\', '@', '&', '?', '#', '|', or a sentence's end), so that a
// short password such as "loja" neither hides the "loja" of "/erp/loja.fdb"
// nor tells by the mask's place where it stood. A longer form is masked
// wherever it occurs: inside a longer word it is still the secret.
//
// Built once from the settings; apply() is const and safe from any thread.
class SecretMask {
 public:
  static constexpr std::string_view kMask = "********";
  static constexpr std::size_t kAnywhereFrom = 8;

  SecretMask() = default;
  explicit SecretMask(const Settings& settings);
  // `secrets` and the `user:password` pairs whose Basic credentials to hide.
  SecretMask(const std::vector<std::string>& secrets, const std::vector<std::pair<std::string, std::string>>& logins);

  std::string apply(std::string_view text) const;
  bool empty() const noexcept { return forms_.empty(); }

 private:
  std::vector<std::string> forms_;  // longest first, so that a form inside another goes with it
};

}  // namespace korvo::platform
