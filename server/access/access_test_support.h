// Helpers shared by the access rule tests: records filled from text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/access/access_record.h"
#include "server/access/record_fields.h"

namespace vonel::test {

// A record filled with '0' characters, as a consulted record without data would read.
template <class Record>
Record Zeroed() {
  Record r;
  r.bytes.fill('0');
  return r;
}

// Binary band bytes at `pos`.
inline void SetBand(AccessRecord* r, size_t pos, int sh, int sm, int eh, int em) {
  r->bytes[pos] = static_cast<uint8_t>(sh);
  r->bytes[pos + 1] = static_cast<uint8_t>(sm);
  r->bytes[pos + 2] = static_cast<uint8_t>(eh);
  r->bytes[pos + 3] = static_cast<uint8_t>(em);
}

}  // namespace vonel::test
