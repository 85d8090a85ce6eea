#pragma once

// The system's one UTF-8 reader lives in platform/; the cloud documents use it
// under their own namespace.
#include "platform/utf8.h"

namespace korvo::documents {

using platform::decodeUtf8;
using platform::isWellFormedUtf8;
using platform::repairUtf8;

}  // namespace korvo::documents
