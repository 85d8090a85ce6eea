#include "platform/firebird/client.h"

#include <langinfo.h>
#include <clocale>

#include <array>
#include <cstring>
#include <string>

#include "platform/firebird/firebird_error.h"

namespace korvo::platform::firebird::client {
namespace {

// The client library converts connection texts through the process's
// character type, which it reads once, at its first use; ours are UTF-8.
void useUtf8CharacterType() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

struct Library {
  Library() {
    useUtf8CharacterType();
    master = Firebird::fb_get_master_interface();
    provider = master->getDispatcher();
    util = master->getUtilInterface();
  }
  Firebird::IMaster* master;
  Firebird::IProvider* provider;
  Firebird::IUtil* util;
};

// Lives to the end of the process: the client library's own shutdown owns
// these objects, and releasing them from a static destructor would race it.
const Library& library() {
  static const Library instance;
  return instance;
}

}  // namespace

Firebird::IMaster& master() { return *library().master; }
Firebird::IProvider& provider() { return *library().provider; }
Firebird::IUtil& util() { return *library().util; }

Status::Status() : status_(master().getStatus()), wrapper_(status_) {}
Status::~Status() { status_->dispose(); }

bool Status::failed() const { return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

void Status::check() {
  if (!failed()) return;
  std::array<char, 4096> text{};
  util().formatStatus(text.data(), static_cast<unsigned>(text.size()), &wrapper_);
  const intptr_t* errors = wrapper_.getErrors();
  intptr_t code = errors[0] == isc_arg_gds ? errors[1] : 0;
  wrapper_.init();
  throw FirebirdError(text.data(), code);
}

ParameterBlock::ParameterBlock(unsigned kind) : builder_(util().getXpbBuilder(status_.get(), kind, nullptr, 0)) {
  status_.check();
}

ParameterBlock::~ParameterBlock() { builder_->dispose(); }

ParameterBlock& ParameterBlock::tag(unsigned char tag) {
  builder_->insertTag(status_.get(), tag);
  status_.check();
  return *this;
}

ParameterBlock& ParameterBlock::text(unsigned char tag, const std::string& value) {
  builder_->insertString(status_.get(), tag, value.c_str());
  status_.check();
  return *this;
}

ParameterBlock& ParameterBlock::integer(unsigned char tag, int value) {
  builder_->insertInt(status_.get(), tag, value);
  status_.check();
  return *this;
}

unsigned ParameterBlock::length() {
  auto result = builder_->getBufferLength(status_.get());
  status_.check();
  return result;
}

const unsigned char* ParameterBlock::data() {
  auto result = builder_->getBuffer(status_.get());
  status_.check();
  return result;
}

}  // namespace korvo::platform::firebird::client

#if defined(__SANITIZE_ADDRESS__)
// The client library keeps, for the life of the process, the character
// converters and the big numbers of its SRP login that it made at first use;
// LeakSanitizer would report them at every exit of a program that connects.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:__gconv_open\nleak:__gconv_lookup_cache\nleak:mp_init\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
// Reports that lie wholly inside the client library, which is not instrumented:
// - it takes its own internal mutexes in varying orders, so ThreadSanitizer sees
//   only the lock calls and reports a lock-order cycle, and meets one of them
//   before it sees it made;
// - each attach looks up the process's own user with getpwuid, whose answer
//   lives in one buffer for the process: parallel attaches write the same
//   entry's bytes there;
// - a failed attach writes firebird.log through gds__log, whose time stamp
//   comes from ctime's shared buffer and tzset: two failing at once may garble
//   a line of that file, never memory of ours;
// - the statement watch's last resort, fb_cancel_abort, closes the connection's
//   socket while the call's thread is blocked in recv on it: that is how the
//   abort ends the wait (statement_watch.cpp).
extern "C" const char* __tsan_default_suppressions() {
  return "deadlock:libfbclient.so\nmutex:libfbclient.so\nrace:getpwuid\nrace:gds__log\n"
         "race:cutConnectionUnderItsOperation\n";
}
#endif
