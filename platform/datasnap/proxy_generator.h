#pragma once

#include <string>

#include "platform/datasnap/metadata_provider.h"

namespace korvo::platform::datasnap {

// The JavaScript client proxy served as proxy/serverfunctions.js: one
// constructor per published class (DSAdmin excepted), one function per
// method, each calling the REST form with fetch() and Basic credentials or
// the session the server handed out.
std::string generateJavaScriptProxy(const MetadataProvider& metadata);

}  // namespace korvo::platform::datasnap
