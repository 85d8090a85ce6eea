/*
 * Builds the JavaScript client as one string: a fixed prologue, then a constructor and its
 * prototype functions for each class it publishes. The generated functions know nothing of the
 * protocol; they hand class name, method name and arguments to execute in the prologue, which does
 * the request and unpacks the answer. Registry names go into the script unescaped, so they must be
 * valid JavaScript identifiers.
 */
#include "platform/datasnap/proxy_generator.h"
#include "platform/ascii.h"

#include <sstream>

#include "platform/datasnap/class_registry.h"

namespace korvo::platform::datasnap {
namespace {

// The %22 around the method name are encoded double quotes, which keep the router from adding a
// verb prefix. Each argument ends with its own slash, so an empty last one survives the router's
// dropping of one trailing slash. An expired session is cleared, so the next call sends the
// credentials again.
constexpr std::string_view kPrologue = R"JS(// Generated from the server's metadata; regenerated on every start.
"use strict";

function KorvoConnection(baseUrl, user, password) {
  this.baseUrl = baseUrl || "";
  this.authorization = user === undefined ? null : "Basic " + btoa(user + ":" + password);
  this.session = null;
}

KorvoConnection.prototype.execute = async function (className, methodName, args) {
  var url = this.baseUrl + "/datasnap/rest/" + className + "/%22" + methodName + "%22/" +
      args.map(function (a) { return encodeURIComponent(a) + "/"; }).join("");
  var headers = {};
  if (this.session) headers["Pragma"] = "dssession=" + this.session;
  else if (this.authorization) headers["Authorization"] = this.authorization;
  var response = await fetch(url, { method: "GET", headers: headers });
  var pragma = response.headers.get("Pragma");
  if (pragma) {
    var fields = pragma.split(",");
    for (var i = 0; i < fields.length; i++) {
      if (fields[i].indexOf("dssession=") === 0) this.session = fields[i].substring(10);
    }
  }
  var body = await response.json();
  if (body.SessionExpired !== undefined) { this.session = null; throw new Error(body.SessionExpired); }
  if (body.error !== undefined) throw new Error(body.error);
  return body.result;
};
)JS";

}  // namespace

std::string generateJavaScriptProxy(const MetadataProvider& metadata) {
  std::ostringstream out;
  out << kPrologue;
  for (const auto& serverClass : metadata.registry().classes()) {
    if (equalsIgnoringAsciiCase(serverClass.name, "DSAdmin")) continue;
    out << "\nfunction " << serverClass.name << "(connection) {\n  this.connection = connection;\n}\n";
    for (const auto& method : serverClass.methods) {
      std::string parameters;
      // Inputs a and b give "a, b", used both as the parameter list and as the array handed to
      // execute.
      for (const auto& name : method.parameters) parameters += (parameters.empty() ? "" : ", ") + name;
      out << "\n"
          << serverClass.name << ".prototype." << method.name << " = async function (" << parameters
          << ") {\n  var result = await this.connection.execute(\"" << serverClass.name << "\", \"" << method.name
          << "\", [" << parameters << "]);\n  return " << (method.returnsText ? "result[0]" : "undefined") << ";\n};\n";
    }
  }
  return out.str();
}

}  // namespace korvo::platform::datasnap
