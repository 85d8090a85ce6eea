#pragma once

#include "platform/datasnap/metadata_provider.h"
#include "platform/datasnap/server_class.h"

namespace korvo::platform::datasnap {

// The built-in class "DSAdmin": GetPlatformName (clients call it to test a
// login), GetServerClasses, GetServerMethods, DescribeClass, DescribeMethod.
// Its instances read `metadata`, which must outlive the class.
ServerClass makeAdminClass(const MetadataProvider& metadata);

}  // namespace korvo::platform::datasnap
