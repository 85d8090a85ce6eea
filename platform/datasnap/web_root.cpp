/*
 * Resolves the configured web folder to a path, anchoring relative or missing settings at the
 * executable's folder and passing absolute ones through unchanged.
 */
#include "platform/datasnap/web_root.h"

#include "platform/executable_path.h"

namespace korvo::platform::datasnap {

std::filesystem::path webRootFrom(const Settings& settings) {
  const std::filesystem::path configured = settings.text(setting::kRemoteWebRoot);
  const auto beside = executablePath().parent_path();
  if (configured.empty()) return beside / "www";
  return configured.is_absolute() ? configured : beside / configured;
}

}  // namespace korvo::platform::datasnap
