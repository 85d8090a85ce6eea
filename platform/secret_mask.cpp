/*
 * Replaces known secrets in text with a mask. The constructor gathers the forms in which a secret
 * may appear: as it is, percent-encoded, and inside a Base64 login. apply() then searches for each
 * form in turn, masking long ones wherever they occur and short ones only where they stand as a
 * separate value, so that ordinary words containing them survive.
 */
#include "platform/secret_mask.h"

#include <algorithm>
#include <utility>

#include "platform/base64.h"
#include "platform/percent_encoding.h"
#include "platform/settings.h"

namespace korvo::platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool isDelimiter(char c) {
  static constexpr std::string_view kDelimiters = "'\"`=:,;()[]{}<>/\\@&?#|";
  return isBlank(c) || kDelimiters.find(c) != std::string_view::npos;
}

// Whether text[at, at + size) stands as a value: what precedes it opens one,
// what follows closes one (a delimiter, or a sentence's stop before a blank).
bool standsAsValue(std::string_view text, std::size_t at, std::size_t size) {
  if (at > 0 && !isDelimiter(text[at - 1])) return false;
  const auto end = at + size;
  // For the secret "abc", "key=abc." matches because the stop ends the text, while "abc.def" does
  // not.
  if (end == text.size() || isDelimiter(text[end])) return true;
  const bool stop = text[end] == '.' || text[end] == ',' || text[end] == '!' || text[end] == '?';
  return stop && (end + 1 == text.size() || isBlank(text[end + 1]));
}

std::vector<std::string> secretsOf(const Settings& settings) {
  std::vector<std::string> secrets;
  for (const auto& definition : Settings::definitions()) {
    if (definition.secret) secrets.push_back(settings.text(definition.key));
  }
  return secrets;
}

// The logins that travel as HTTP Basic credentials: the callers' and the cloud's.
std::vector<std::pair<std::string, std::string>> basicLoginsOf(const Settings& settings) {
  return {{settings.text(setting::kRemoteUser), settings.text(setting::kRemotePassword)},
          {settings.text(setting::kCloudUser), settings.text(setting::kCloudPassword)}};
}

}  // namespace

SecretMask::SecretMask(const Settings& settings) : SecretMask(secretsOf(settings), basicLoginsOf(settings)) {}

SecretMask::SecretMask(const std::vector<std::string>& secrets,
                       const std::vector<std::pair<std::string, std::string>>& logins) {
  // A secret made of mask characters only would find the masks themselves.
  const auto hides = [](const std::string& secret) { return secret.find_first_not_of('*') != std::string::npos; };
  for (const auto& secret : secrets) {
    // Skips an empty secret too, which would otherwise match at every position.
    if (!hides(secret)) continue;
    forms_.push_back(secret);
    forms_.push_back(percentEncode(secret));
  }
  for (const auto& [user, password] : logins) {
    // User and password are encoded together, since that is the text in the header: "u" and "p"
    // give "dTpw".
    if (hides(password)) forms_.push_back(encodeBase64(user + ":" + password));
  }
  // Longest first: masking "abc" before "abcdef" would leave "def" readable. Ordering equal
  // lengths by content puts duplicates side by side for unique().
  std::sort(forms_.begin(), forms_.end(),
            [](const auto& a, const auto& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
  forms_.erase(std::unique(forms_.begin(), forms_.end()), forms_.end());
}

std::string SecretMask::apply(std::string_view text) const {
  std::string masked(text);
  for (const auto& form : forms_) {
    const bool anywhere = form.size() >= kAnywhereFrom;
    for (auto at = masked.find(form); at != std::string::npos; at = masked.find(form, at)) {
      if (anywhere || standsAsValue(masked, at, form.size())) {
        masked.replace(at, form.size(), kMask);
        // Continues behind the mask, so the inserted text is not searched again for this form.
        at += kMask.size();
      } else {
        // Moves one character only, because an overlapping occurrence may still stand as a value.
        ++at;
      }
    }
  }
  return masked;
}

}  // namespace korvo::platform
