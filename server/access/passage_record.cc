/*
 * Builds the fixed-layout passage record described in passage_record.h. BuildPassageOf copies the
 * transaction's credentials, terminal, event, access code and plate into PassageFields. It picks
 * the PassageFacts of the message the passage ended with, by request kind, and hands both to
 * BuildPassageRecord. That writes each field at its fixed offset as hex, decimal or padded text,
 * adds the optional extra, coordinates and plate fields as needed, and stores the resulting L in
 * byte 0. The record starts zeroed, so the bytes past L stay 0.
 */
#include "server/access/passage_record.h"

#include <string>

#include "server/access/record_fields.h"

namespace vonel {

namespace {

namespace p = passage_pos;

// Access code 1 becomes 19 when item 162 is set; no other code changes.
inline constexpr uint8_t kReleasedPlain = 1;
inline constexpr uint8_t kReleasedMarked = 19;

// Two uppercase hex digits per byte, high nibble first: the date bytes 0x04 0x06 0x24 give
// "040624", so bytes holding digit pairs read back as those digits.
std::string Hex(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

std::string Hex1(uint8_t b) { return Hex(std::span<const uint8_t>(&b, 1)); }

// The record travels as database text: a byte that is not a printable character (a zero,
// a byte of the terminal's own character set) would cut or spoil the whole record, so it
// is kept as '?'.
std::string CoordinatesText(const Coordinates& c) {
  // Stops at the end of the text, so a short block gives a short field that Padded then fills with
  // spaces.
  const auto chars = [&](size_t from, size_t n) {
    std::string text;
    for (size_t i = from; i < from + n && i < c.text.size(); ++i) {
      const auto ch = static_cast<uint8_t>(c.text[i]);
      text += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
    }
    return text;
  };
  // 2 + 1 + 3 + 4 + 1 + 2 + 4 + 1 + 2 characters plus two number digits make 22, the size of the
  // coordinates field.
  return chars(0, 2) + "." + chars(2, 3) + chars(5, 4) + "." + chars(9, 2) + chars(11, 4) + "." +
         chars(15, 2) + DecimalDigits(c.number, 2);
}

void Put(PassageRecord* r, size_t pos, std::string_view text) {
  // Writes stop before the last byte, so byte 98 keeps the zero that ends the text.
  for (size_t i = 0; i < text.size() && pos + i < kPassageRecordSize - 1; ++i) {
    r->bytes[pos + i] = static_cast<uint8_t>(text[i]);
  }
}

std::string Padded(std::string_view text, size_t width) {
  // Cuts longer text and pads shorter text with spaces, so every field keeps its width.
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

// Only L 45 and 60 have their own type; 82, 97 and any other length give 3.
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

PassageFacts FactsOfIdentification(const TransactionRecord& tr) {
  PassageFacts f;
  f.time = tr.passage_time;
  f.exit = tr.direction != 0;
  f.auxiliary = tr.function_code;  // byte 14 of the request
  return f;
}

PassageFacts FactsOf(const PassageResult& w) {
  PassageFacts f;
  f.time = w.time;
  f.exit = w.exit;
  f.auxiliary = w.reader;
  f.identifier = w.identifier;
  f.coordinates = w.coordinates;
  return f;
}

PassageFacts FactsOf(const OfflineRecord& o) {
  PassageFacts f;
  f.time = o.time;
  f.exit = o.exit;
  f.auxiliary = o.reader;
  // An upload's vehicle item takes the identifier's place in the extra field.
  f.identifier = o.items.vehicle_present ? o.items.vehicle : o.identifier;
  f.coordinates = o.coordinates;
  f.marker_162 = o.items.marker_a2;
  return f;
}

PassageFacts FactsOf(const OfflineTransaction& k) {
  PassageFacts f;
  f.time = k.time;
  f.exit = k.exit;
  f.auxiliary = k.reader;
  return f;
}

int32_t BuildPassageRecord(const PassageFields& fields, const PassageFacts& facts,
                           PassageRecord* out) {
  *out = PassageRecord{};
  // Credentials are 12 characters; a terminating zero kept with one does not count.
  const std::string_view decided = fields.matricula.substr(0, 12);
  const std::string_view received = fields.received_matricula.substr(0, 12);
  // The received credential is used only when it is present and different, as with a substitute
  // card. With decided 000100000008 and received 000150000009, the received one is logged.
  const std::string_view credential = !received.empty() && received != decided ? received : decided;
  uint8_t access = fields.access_code;
  if (facts.marker_162 && access == kReleasedPlain) access = kReleasedMarked;
  const uint8_t date[3] = {facts.time.day, facts.time.month, facts.time.year};
  const uint8_t time[2] = {facts.time.hour, facts.time.minute};

  Put(out, p::kCredential, Padded(credential, 12));
  Put(out, p::kDate, Hex(date));
  Put(out, p::kTime, Hex(time));
  Put(out, p::kEvent, Hex1(fields.event_code));
  Put(out, p::kAccessCode, DecimalDigits(access, 2));
  Put(out, p::kDirection, facts.exit ? "1" : "0");
  Put(out, p::kTerminal, Padded(fields.end_ip, 15));
  Put(out, p::kAuxiliary, Hex1(facts.auxiliary));
  Put(out, p::kOrigin, fields.stored_directly ? "0" : "1");

  // The extra identifier field holds the message's identifier, or else the plate; a plate
  // beside an identifier gets the field after the coordinates.
  const bool identifier = !facts.identifier.empty();
  const bool plate = fields.vehicle_present;
  const bool plate_field = identifier && plate;
  const bool coordinates = facts.coordinates.present || plate_field;
  size_t length = kPassageBaseLength;
  if (identifier || plate || coordinates) {
    Put(out, p::kExtra,
        Padded(identifier ? std::string_view(facts.identifier)
               : plate    ? fields.vehicle
                          : "",
               p::kExtraSize));
    length += p::kExtraSize;
  }
  if (coordinates) {
    Put(out, p::kCoordinates,
        Padded(facts.coordinates.present ? CoordinatesText(facts.coordinates) : "",
               p::kCoordinatesSize));
    length += p::kCoordinatesSize;
  }
  if (plate_field) {
    Put(out, p::kPlate, Padded(fields.vehicle, p::kPlateSize));
    length += p::kPlateSize;
  }
  // L is written last, after every part that counts toward it.
  out->bytes[p::kLength] = static_cast<uint8_t>(length);
  return static_cast<int32_t>(length);
}

int32_t BuildPassageOf(const TransactionRecord& tr, std::string_view end_ip, PassageRecord* out) {
  PassageFields f;
  f.matricula = std::string_view(tr.matricula);
  f.received_matricula = std::string_view(tr.received_matricula);
  f.end_ip = end_ip;
  f.event_code = tr.request_event;
  f.access_code = tr.access_code;
  f.vehicle_present = tr.vehicle_present;
  f.vehicle = std::string_view(tr.vehicle);
  PassageFacts facts;
  switch (tr.request_id) {
    case kIdIdentification:
      facts = FactsOfIdentification(tr);
      break;
    case kIdConsultation:
      facts = FactsOf(tr.passage_result);
      // The W's own facts lack item 162, so it is taken from the V request.
      facts.marker_162 = tr.marker_a2;  // the V request's item 162
      break;
    case kIdOfflineRecord:
      facts = FactsOf(tr.offline_record);
      // FactsOf has already placed the upload's vehicle item in the identifier, so a plate field
      // would repeat it.
      f.vehicle_present = false;  // an upload's item 0xFB is its extra identifier
      break;
    case kIdOfflineTransaction:
      facts = FactsOf(tr.offline_transaction);
      break;
    default:
      *out = PassageRecord{};
      return kPassageNotBuilt;
  }
  if (tr.request_id == kIdOfflineRecord || tr.request_id == kIdOfflineTransaction) {
    f.received_matricula = {};  // an uploaded record carries the credential decided
    // Only uploads are stored directly; the terminal's V and I are on line.
    f.stored_directly = tr.terminal.store_directly == '1';
  }
  return BuildPassageRecord(f, facts, out);
}

}  // namespace vonel
