/*
 * Reads the optional parts after a request's fixed part: the 18-byte coordinate block, and tagged
 * items scanned up to 0xFF or the payload end. Each tag counts only when its kAccept bit is set.
 */
#include "server/protocol/message_items.h"

namespace vonel {

Coordinates ReadCoordinates(const PayloadReader& reader, size_t offset) {
  Coordinates c;
  // With offset 15, the block is present only when the payload has at least 33 bytes.
  if (!reader.Has(offset, kCoordinateBlock)) return c;
  c.present = true;
  c.text = reader.Text(offset, kCoordinateText);
  c.number = reader.Byte(offset + kCoordinateText);
  return c;
}

void ScanRequestItems(const PayloadReader& reader, size_t start, uint8_t accepted,
                      UnknownItem unknown, RequestItems* items) {
  size_t pos = start;
  // A two-byte item at the last byte moves pos past size(), which ends the loop.
  while (pos < reader.size()) {
    const uint8_t tag = reader.Byte(pos);
    if (tag == kItemListEnd) return;
    if (tag == kTagMarker && (accepted & kAcceptMarker)) {
      items->marker_a2 = true;
      pos += 2;
    } else if (tag == kTagEvent && (accepted & kAcceptEvent)) {
      items->event = reader.Byte(pos + 1);
      pos += 2;
    } else if (tag == kTagVehicle && (accepted & kAcceptVehicle)) {
      items->vehicle = reader.Hex(pos + 1, kVehicleBytes);
      items->vehicle_present = true;
      pos += 1 + kVehicleBytes;
    } else if (tag == kTagAuxiliary && (accepted & kAcceptAuxiliary)) {
      items->auxiliary = reader.Byte(pos + 1);
      pos += 2;
    } else if (tag == kTagAuxInputs && (accepted & kAcceptAuxInputs)) {
      items->aux_inputs = reader.Byte(pos + 1);
      items->aux_inputs_present = true;
      pos += 2;
    } else if (unknown == UnknownItem::kFunctionCode) {
      items->function_code = tag;
      pos += 1;
    } else if (unknown == UnknownItem::kSkipped) {
      pos += 1;
    } else {
      // kEndsList stops at the first byte that is not an accepted tag.
      return;
    }
  }
}

}  // namespace vonel
