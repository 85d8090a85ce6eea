#pragma once

#include <filesystem>

namespace korvo::platform {

// Starts `program` with no arguments as a process of its own, not a child of
// this one: it runs in a new session, with standard input and output on
// /dev/null, default signal handling, no inherited descriptors beyond those
// three, and the caller's working directory and environment. Nobody has to
// wait for it, and it outlives the caller. Returns once the program has been
// executed; throws korvo::Error naming the program when it cannot be (missing,
// not executable, ...).
void startDetached(const std::filesystem::path& program);

}  // namespace korvo::platform
