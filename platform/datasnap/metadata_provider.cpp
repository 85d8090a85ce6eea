/*
 * Turns the class registry into JSON text afresh at each call and keeps no copy of it. The helpers
 * build JSON values and the public methods dump them. methodJson gives a method its one shape,
 * shared by the flat list, the class description and the single lookup, so a change there reaches
 * all three. A failed lookup throws Error instead of giving empty JSON.
 */
#include "platform/datasnap/metadata_provider.h"

#include <nlohmann/json.hpp>

#include "platform/error.h"

namespace korvo::platform::datasnap {
namespace {

nlohmann::json methodJson(const ServerClass& serverClass, const MethodInfo& method) {
  auto parameters = nlohmann::json::array();
  for (const auto& name : method.parameters) {
    parameters.push_back({{"Name", name}, {"Direction", "Input"}, {"Type", "string"}});
  }
  // The result is listed as one more parameter after the inputs: a method with two inputs that
  // returns text has three entries.
  if (method.returnsText) {
    parameters.push_back({{"Name", "ReturnValue"}, {"Direction", "ReturnValue"}, {"Type", "string"}});
  }
  return {{"MethodAlias", serverClass.name + "." + method.name},
          {"ClassName", serverClass.name},
          {"MethodName", method.name},
          {"Parameters", std::move(parameters)}};
}

nlohmann::json classJson(const ServerClass& serverClass) {
  auto methods = nlohmann::json::array();
  for (const auto& method : serverClass.methods) methods.push_back(methodJson(serverClass, method));
  return {{"ClassName", serverClass.name}, {"Methods", std::move(methods)}};
}

}  // namespace

std::string MetadataProvider::serverMethods() const {
  auto all = nlohmann::json::array();
  for (const auto& serverClass : registry_.classes()) {
    for (const auto& method : serverClass.methods) all.push_back(methodJson(serverClass, method));
  }
  return all.dump();
}

std::string MetadataProvider::serverClasses() const {
  auto names = nlohmann::json::array();
  for (const auto& serverClass : registry_.classes()) names.push_back(serverClass.name);
  return names.dump();
}

std::string MetadataProvider::describeClass(std::string_view className) const {
  const auto* serverClass = registry_.findClass(className);
  if (serverClass == nullptr) throw Error("Server class " + std::string(className) + " not found");
  return classJson(*serverClass).dump();
}

std::string MetadataProvider::describeMethod(std::string_view qualifiedName) const {
  const auto dot = qualifiedName.find('.');
  // Without a dot the class stays null, so the name ends in the same error as an unknown class.
  // The first dot splits: "DSAdmin.GetPlatformName" gives "DSAdmin" and "GetPlatformName".
  const auto* serverClass = dot == std::string_view::npos ? nullptr : registry_.findClass(qualifiedName.substr(0, dot));
  if (serverClass != nullptr) {
    if (auto index = ClassRegistry::findMethod(*serverClass, qualifiedName.substr(dot + 1))) {
      return methodJson(*serverClass, serverClass->methods[*index]).dump();
    }
  }
  throw Error("Server method " + std::string(qualifiedName) + " not found");
}

}  // namespace korvo::platform::datasnap
