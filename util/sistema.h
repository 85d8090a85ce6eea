#pragma once

#include <cstdint>
#include <string_view>

namespace korvo::util {

// The process-wide singleton of system utilities, obtained only through
// GetInstance(); it holds no state of its own.
class TSistema {
 public:
  static TSistema& GetInstance();

  // Always raises: the one instance comes from GetInstance().
  [[noreturn]] static void Create();

  // The id of a running process whose program has the name `ProcessName`,
  // 0 when none does. ASCII case is ignored, and since Linux programs carry
  // no extension, "name.exe" also finds a program called "name". A name with
  // a path is compared with the program's full path. The lowest matching
  // process id wins.
  std::uint32_t FindProcess(std::string_view ProcessName) const;

  TSistema(const TSistema&) = delete;
  TSistema& operator=(const TSistema&) = delete;

 private:
  TSistema() = default;
};

}  // namespace korvo::util
