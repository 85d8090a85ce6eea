// Reads arbitrary text as the two documents that come from outside: the cloud
// server's balance answer and a caller's receivable updates. A read either
// fails with korvo::Error or gives a record whose written form is plain ASCII
// and reads back to the same written form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "documents/categoria_financeira_result.h"
#include "documents/receber_update.h"
#include "platform/error.h"

namespace {

template <class Document>
void readWriteRead(std::string_view text) {
  Document document;
  try {
    document = Document::FromJsonString(text);
  } catch (const korvo::Error&) {
    return;
  }
  const auto written = document.ToJsonString();
  for (const char c : written) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7F) std::abort();
  }
  // More than 15 significant digits of money are rounded when written, so the
  // written form, not the record, is what must survive a second trip.
  if (Document::FromJsonString(written).ToJsonString() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  readWriteRead<korvo::documents::TCategoriaFinSaldoRootClass>(text);
  readWriteRead<korvo::documents::TReceberUpdateArray>(text);
  return 0;
}
