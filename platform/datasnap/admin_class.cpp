/*
 * Builds the description of a built-in server class and the object that answers its calls. A
 * method is known by its position in the table: invoke() switches on that number and passes the
 * query to the metadata provider, which all instances share.
 */
#include "platform/datasnap/admin_class.h"

#include "platform/datasnap/protocol_choices.h"
#include "platform/error.h"

namespace korvo::platform::datasnap {
namespace {

// Counts from zero in the order of admin.methods below: kDescribeClass is 3, and so is the entry
// "DescribeClass". Reordering one list alone would make a name run another method.
enum AdminMethod : std::size_t {
  kGetPlatformName,
  kGetServerClasses,
  kGetServerMethods,
  kDescribeClass,
  kDescribeMethod,
};

class AdminInstance final : public ServerInstance {
 public:
  explicit AdminInstance(const MetadataProvider& metadata) : metadata_(metadata) {}

  MethodResult invoke(std::size_t method, std::span<const std::string> arguments) override {
    switch (method) {
      case kGetPlatformName:
        return std::string(protocol::kPlatformName);
      case kGetServerClasses:
        return metadata_.serverClasses();
      case kGetServerMethods:
        return metadata_.serverMethods();
      case kDescribeClass:
        // The table declares one parameter here and for kDescribeMethod, so the caller must pass
        // at least one argument.
        return metadata_.describeClass(arguments[0]);
      case kDescribeMethod:
        return metadata_.describeMethod(arguments[0]);
      default:
        throw Error("DSAdmin has no method number " + std::to_string(method));
    }
  }

 private:
  const MetadataProvider& metadata_;
};

}  // namespace

ServerClass makeAdminClass(const MetadataProvider& metadata) {
  ServerClass admin;
  admin.name = "DSAdmin";
  admin.methods = {
      // Answered from the registry in memory: they never wait.
      {.name = "GetPlatformName", .parameters = {}, .mayBlock = false},
      {.name = "GetServerClasses", .parameters = {}, .mayBlock = false},
      {.name = "GetServerMethods", .parameters = {}, .mayBlock = false},
      {.name = "DescribeClass", .parameters = {"ClassName"}, .mayBlock = false},
      {.name = "DescribeMethod", .parameters = {"ServerMethodName"}, .mayBlock = false},
  };
  admin.createInstance = [&metadata] { return std::make_unique<AdminInstance>(metadata); };
  return admin;
}

}  // namespace korvo::platform::datasnap
