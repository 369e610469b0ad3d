/*
 * Decodes the E, F, L, 7 and T reports into their records. Each decoder first calls CheckMessage
 * with its identifier and shortest length. It then reads fixed offsets from its wire namespace
 * through a PayloadReader and fills a local record. It assigns that record to *out only after
 * every check has passed. Trailing optional fields are read only when Has confirms all of their
 * bytes. The long F form also scans tagged items, and the length T needs depends on the template
 * family.
 */
#include "server/protocol/message_reports.h"

#include <utility>

#include "server/protocol/conversions.h"
#include "server/protocol/message_items.h"
#include "server/protocol/message_payload.h"

namespace vonel {

int32_t DecodeEmergency(std::span<const uint8_t> payload, Emergency* out) {
  namespace e = wire::emergency;
  if (int32_t r = CheckMessage(payload, kIdEmergency, e::kFixedSize); r != kMessageOk) return r;
  const PayloadReader in(payload);
  Emergency em;
  // Only the low nibble names the point: 0x3B gives 0x0B, shown as 'B'.
  em.point = in.Byte(e::kPoint) & 0x0F;
  em.point_hex = NibbleChar(em.point);
  em.kind_byte = in.Byte(e::kKind);
  // Kinds 1 to 4 are kept, and any other byte, 0 included, becomes e::kOtherKind. kind_byte still
  // holds the raw value.
  em.kind = (em.kind_byte >= 0x01 && em.kind_byte <= 0x04) ? em.kind_byte : e::kOtherKind;
  em.time = in.Time(e::kHourMinute, e::kDate, 0);
  *out = em;
  return kMessageOk;
}

int32_t DecodeInputStates(std::span<const uint8_t> payload, InputStates* out) {
  namespace f = wire::input_states;
  // The 14-byte short form is the smallest accepted length. Lengths 15 to 19 pass this check and
  // are rejected just below.
  if (int32_t r = CheckMessage(payload, kIdInputStates, f::kShortSize); r != kMessageOk) {
    return r;
  }
  const size_t n = payload.size();
  // Example: n = 17 is not 14 and is below the long fixed size, so the payload is too short.
  if (n != f::kShortSize && n < f::kLongFixedSize) return kMessageTooShort;
  const PayloadReader in(payload);
  InputStates st;
  if (n == f::kShortSize) {
    st.states = in.Bytes(f::kShortStates, f::kShortStateBytes);
    st.second = in.Bytes(f::kShortSecond, 3);
    st.date = in.Hex(f::kShortDate, 3);
    st.time = in.Hex(f::kShortTime, 3);
    st.extra = in.Byte(f::kShortExtra);
  } else {
    // Every length of 20 or more takes the three-bit form, and bytes past the fixed part are
    // items.
    st.three_bit = true;
    st.states = in.Bytes(f::kLongStates, f::kLongStateBytes);
    st.second = in.Bytes(f::kLongSecond, 3);
    st.date = in.Hex(f::kLongDate, 3);
    st.time = in.Hex(f::kLongTime, 3);
    st.extra = in.Byte(f::kLongExtra);
    RequestItems items;
    // Unknown bytes are skipped one at a time, and 0xFF ends the list. Only the 0xC0 auxiliary
    // inputs are copied out of the scan.
    ScanRequestItems(in, f::kItems, kInputStateTags, UnknownItem::kSkipped, &items);
    st.aux_inputs_present = items.aux_inputs_present;
    st.aux_inputs = items.aux_inputs;
  }
  *out = std::move(st);
  return kMessageOk;
}

int32_t DecodeCardUpdateReport(std::span<const uint8_t> payload, CardUpdateReport* out) {
  namespace l = wire::card_update;
  if (int32_t r = CheckMessage(payload, kIdCardUpdateReport, l::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  CardUpdateReport rep;
  // The card is as long as the one in the pending-card request: 7 bytes, giving 14 hex characters.
  rep.card = in.Hex(l::kCard, wire::card_pending::kCardBytes);
  rep.number = in.DoubleWord(l::kNumber);
  // Ten digits hold any uint32: bytes 00 00 01 2C give "0000000300", and the maximum gives
  // "4294967295".
  rep.number_text = FixedDecimal(rep.number, 10);
  rep.date = in.Hex(l::kDate, 3);
  rep.time = in.Hex(l::kTime, 2);
  rep.flag_present = in.Has(l::kFlag, 1);
  // expired stays false whenever the payload ends before the flag byte.
  rep.expired = rep.flag_present && in.Byte(l::kFlag) != 0;
  // The count needs both of its bytes; a payload that ends after the first has none.
  rep.count_present = in.Has(l::kCount, 2);
  if (rep.count_present) rep.count = in.Word(l::kCount);
  *out = std::move(rep);
  return kMessageOk;
}

int32_t DecodePendingCounts(std::span<const uint8_t> payload, PendingCounts* out) {
  namespace c = wire::pending_counts;
  if (int32_t r = CheckMessage(payload, kIdPendingCounts, c::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  PendingCounts counts;
  // The first count lies within the fixed size, so it is always present.
  counts.first = in.Word(c::kFirst);
  // As for L: the second count is taken only when both of its bytes arrived.
  counts.second_present = in.Has(c::kSecond, 2);
  if (counts.second_present) counts.second = in.Word(c::kSecond);
  *out = counts;
  return kMessageOk;
}

int32_t DecodeEnrolment(std::span<const uint8_t> payload, char family, Enrolment* out) {
  namespace t = wire::enrolment;
  // CheckMessage demands the fixed part plus the whole template. For a family whose size is 0, the
  // fixed part alone is enough. Bytes after the template are ignored.
  const size_t size = EnrolmentTemplateSize(family);
  if (int32_t r = CheckMessage(payload, kIdEnrolment, t::kFixedSize + size); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  Enrolment enr;
  enr.matricula = in.Matricula(t::kMatricula);
  enr.parameter = in.Byte(t::kParameter);
  // templ holds exactly `size` bytes, however long the payload is.
  enr.templ = in.Bytes(t::kTemplate, size);
  *out = std::move(enr);
  return kMessageOk;
}

}  // namespace vonel
