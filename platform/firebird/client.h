#pragma once

// The layer's private access to the Firebird client library's object interface.
// Only the layer's own .cpp files include this header.

#include <firebird/Interface.h>

#include <string>
#include <utility>

namespace korvo::platform::firebird::client {

Firebird::IMaster& master();
Firebird::IProvider& provider();
Firebird::IUtil& util();

// One status vector for a sequence of calls; check() turns a failure into a
// FirebirdError carrying Firebird's message and clears the vector.
class Status {
 public:
  Status();
  ~Status();
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  Firebird::CheckStatusWrapper* get() { return &wrapper_; }
  bool failed() const;
  void check();

 private:
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper wrapper_;
};

// Owns one reference to a client-library interface. Calls that end an object
// on success (detach, commit, rollback, free, close) drop the reference
// themselves: call abandon() after such a call succeeds.
template <typename Interface>
class Handle {
 public:
  Handle() = default;
  explicit Handle(Interface* object) : object_(object) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  Interface& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  void reset() {
    if (object_) std::exchange(object_, nullptr)->release();
  }
  void abandon() { object_ = nullptr; }

 private:
  Interface* object_ = nullptr;
};

// A parameter block built with the client's own builder (DPB, TPB, ...).
class ParameterBlock {
 public:
  explicit ParameterBlock(unsigned kind);
  ~ParameterBlock();
  ParameterBlock(const ParameterBlock&) = delete;
  ParameterBlock& operator=(const ParameterBlock&) = delete;

  ParameterBlock& tag(unsigned char tag);
  ParameterBlock& text(unsigned char tag, const std::string& value);
  ParameterBlock& integer(unsigned char tag, int value);

  unsigned length();
  const unsigned char* data();

 private:
  Status status_;
  Firebird::IXpbBuilder* builder_;
};

}  // namespace korvo::platform::firebird::client
