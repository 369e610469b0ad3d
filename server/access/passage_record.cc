#include "server/access/passage_record.h"

#include <string>

#include "server/access/record_fields.h"

namespace vonel {

namespace {

namespace p = passage_pos;

inline constexpr size_t kIFixed = 17;  // an I up to its access column
inline constexpr size_t kIAuxiliary = 14;
inline constexpr size_t kWFixed = 9;  // a W up to its access column
inline constexpr size_t kWAuxiliary = 9;
inline constexpr size_t kWItems = 10;
inline constexpr size_t kWIdentifierOnly = 14;
inline constexpr size_t kWItemsAbove = 16;
inline constexpr size_t kWCoordinatesFrom = 28;
inline constexpr size_t kWCoordinatesAndIdentifier = 32;
inline constexpr size_t kKFixed = 21;  // a K up to its items
inline constexpr size_t kKDate = 5;
inline constexpr size_t kKTime = 2;
inline constexpr size_t kKReader = 10;
inline constexpr size_t kOFixed = 15;
inline constexpr size_t kOTail = 15;
inline constexpr uint8_t kItem162 = 0xA2;
inline constexpr uint8_t kItem250 = 0xFA;
inline constexpr uint8_t kItem251 = 0xFB;
inline constexpr uint8_t kItemEnd = 0xFF;
inline constexpr uint8_t kReleasedPlain = 1;
inline constexpr uint8_t kReleasedMarked = 19;

std::string Hex(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

// The record's optional parts while they are collected.
struct Optional {
  bool extra = false;  // the extra identifier field is in use
  std::string extra_text;
  bool coordinates = false;
  std::string coordinates_text;
};

void SetCoordinates(std::span<const uint8_t> block, Optional* opt) {
  // The record travels as database text: a byte that is not a printable character (a
  // zero, a byte of the terminal's own character set) would cut or spoil the whole record,
  // so it is kept as '?'.
  const auto chars = [&](size_t from, size_t n) {
    std::string text;
    for (uint8_t c : block.subspan(from, n)) {
      text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text;
  };
  opt->coordinates = true;
  opt->coordinates_text = chars(0, 2) + "." + chars(2, 3) + chars(5, 4) + "." + chars(9, 2) +
                          chars(11, 4) + "." + chars(15, 2) + DecimalDigits(block[17], 2);
  opt->extra = true;  // the extra field comes with the block, blank unless filled
}

void SetIdentifier(std::span<const uint8_t> bytes, Optional* opt) {
  opt->extra = true;
  opt->extra_text = Hex(bytes);
}

// Passage result items from byte 10: 0xFC and a 6-byte identifier; on a reply of 28
// bytes or more any other byte starts a coordinates block (and on a 32-byte reply a
// 4-byte identifier follows it and ends the reading).
void ReadResultItems(std::span<const uint8_t> m, Optional* opt) {
  const size_t n = m.size();
  size_t pos = kWItems;
  while (pos < n && m[pos] != kItemEnd) {
    if (m[pos] == kTagIdentifier) {
      if (pos + 7 > n) return;
      SetIdentifier(m.subspan(pos + 1, 6), opt);
      pos += 7;
      continue;
    }
    if (n < kWCoordinatesFrom || pos + kCoordinateBlock > n) return;
    SetCoordinates(m.subspan(pos, kCoordinateBlock), opt);
    pos += kCoordinateBlock;
    if (n == kWCoordinatesAndIdentifier) {
      if (pos + 4 <= n) SetIdentifier(m.subspan(pos, 4), opt);
      return;
    }
  }
}

// Uploaded record items from byte 15: 162 (2 bytes) marks the passage, 250 (2 bytes)
// gives the event code, 251 (7 bytes) a 6-byte identifier; anything else ends them.
void ReadUploadItems(std::span<const uint8_t> m, Optional* opt, uint8_t* event, bool* marker_162) {
  const size_t n = m.size();
  size_t pos = kOTail;
  while (pos < n) {
    const uint8_t tag = m[pos];
    if (tag == kItem162) {
      *marker_162 = true;
      pos += 2;
    } else if (tag == kItem250 && pos + 2 <= n) {
      *event = m[pos + 1];
      pos += 2;
    } else if (tag == kItem251 && pos + 7 <= n) {
      SetIdentifier(m.subspan(pos + 1, 6), opt);
      pos += 7;
    } else {
      return;
    }
  }
}

void Put(PassageRecord* r, size_t pos, std::string_view text) {
  for (size_t i = 0; i < text.size() && pos + i < kPassageRecordSize - 1; ++i) {
    r->bytes[pos + i] = static_cast<uint8_t>(text[i]);
  }
}

std::string Padded(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

int PassageRecord::Type() const {
  switch (length()) {
    case 45:
      return 1;
    case 60:
      return 2;
    default:
      return 3;
  }
}

int32_t BuildPassageRecord(const PassageFields& f, std::span<const uint8_t> m, PassageRecord* out) {
  *out = PassageRecord{};
  if (m.empty()) return kPassageNotBuilt;
  const uint8_t id = m[0];
  const size_t n = m.size();

  std::string credential(f.matricula);
  std::string date, time;
  uint8_t event = f.event_code;
  uint8_t access = f.access_code;
  char direction = '0';
  uint8_t auxiliary = 0;
  bool vehicle = false;
  bool marker_162 = false;
  Optional opt;

  // Credentials are 12 characters; a terminating zero kept with one does not count.
  const std::string_view received = f.received_matricula.substr(0, 12);
  const bool substitute = !received.empty() && received != f.matricula.substr(0, 12);
  if (id == kIdIdentification) {
    if (n < kIFixed) return kPassageNotBuilt;
    if (substitute) credential = received;
    const uint8_t d[3] = {f.time.day, f.time.month, f.time.year};
    const uint8_t h[2] = {f.time.hour, f.time.minute};
    date = Hex(d);
    time = Hex(h);
    direction = f.direction ? '1' : '0';
    auxiliary = m[kIAuxiliary];
    vehicle = f.vehicle_present;
  } else if (id == kIdPassageResult) {
    if (n < kWFixed) return kPassageNotBuilt;
    if (substitute) credential = received;
    date = Hex(m.subspan(4, 3));
    time = Hex(m.subspan(2, 2));
    direction = (m[1] & kTransactionExit) ? '1' : '0';
    auxiliary = n > kWAuxiliary ? m[kWAuxiliary] : 0;
    if (n == kWIdentifierOnly) {
      SetIdentifier(m.subspan(kWItems, 4), &opt);
    } else if (n > kWItemsAbove) {
      ReadResultItems(m, &opt);
    }
    vehicle = f.vehicle_present;
    if (f.marker_162 && access == kReleasedPlain) access = kReleasedMarked;
  } else if (id == kIdOfflineRecord) {
    if (n < kOFixed) return kPassageNotBuilt;
    date = Hex(m.subspan(9, 3));
    time = Hex(m.subspan(7, 2));
    direction = (m[12] & kTransactionExit) ? '1' : '0';
    auxiliary = m[14];
    if (n == 19) {
      SetIdentifier(m.subspan(kOTail, 4), &opt);
    } else if (n == 33 || n == 37) {
      SetCoordinates(m.subspan(kOTail, kCoordinateBlock), &opt);
      if (n == 37) SetIdentifier(m.subspan(kOTail + kCoordinateBlock, 4), &opt);
    } else if (n > kOFixed) {
      ReadUploadItems(m, &opt, &event, &marker_162);
      if (marker_162 && access == kReleasedPlain) access = kReleasedMarked;
    }
  } else if (id == kIdOfflineTransaction) {
    if (n < kKFixed) return kPassageNotBuilt;
    date = Hex(m.subspan(kKDate, 3));
    time = Hex(m.subspan(kKTime, 2));
    direction = (m[1] & kTransactionExit) ? '1' : '0';
    auxiliary = m[kKReader];
    vehicle = f.vehicle_present;
  } else {
    return kPassageNotBuilt;
  }

  // A plate beside an extra identifier gets the field after it, unless coordinates hold
  // that place; then it takes the extra identifier's field.
  bool plate_field = false;
  std::string plate = vehicle ? Padded(f.vehicle, p::kExtraSize) : std::string();
  if (vehicle && (!opt.extra || opt.coordinates)) {
    opt.extra = true;
    opt.extra_text = f.vehicle;
  } else if (vehicle) {
    plate_field = true;
  }

  const uint8_t e[1] = {event};
  const uint8_t a[1] = {auxiliary};
  Put(out, p::kCredential, Padded(credential, 12));
  Put(out, p::kDate, date);
  Put(out, p::kTime, time);
  Put(out, p::kEvent, Hex(e));
  Put(out, p::kAccessCode, DecimalDigits(access, 2));
  Put(out, p::kDirection, std::string(1, direction));
  Put(out, p::kTerminal, Padded(f.end_ip, 15));
  Put(out, p::kAuxiliary, Hex(a));
  Put(out, p::kOrigin, f.stored_directly ? "0" : "1");

  size_t length = kPassageBaseLength;
  if (opt.extra) {
    Put(out, p::kExtra, Padded(opt.extra_text, p::kExtraSize));
    length += p::kExtraSize;
  }
  if (opt.coordinates) {
    Put(out, p::kCoordinates, opt.coordinates_text);
    length += p::kCoordinatesSize;
  } else if (plate_field) {
    Put(out, p::kCoordinates, plate);
    length += p::kExtraSize;
  }
  out->bytes[p::kLength] = static_cast<uint8_t>(length);
  out->marker_162 = marker_162;
  return static_cast<int32_t>(length);
}

}  // namespace vonel
