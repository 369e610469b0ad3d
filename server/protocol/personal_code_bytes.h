// Where a person's personal code (PIN) travels in a payload, so that the message file's
// dumps of frames can hide it (hex_dump.h):
//
//   from the terminal  I with the PIN flag: the 3 bytes typed at the terminal
//   to the terminal    Y with the PIN block flag: the 3-byte code the answer carries
//
// A payload that carries a personal code anywhere else must be added here.
#pragma once

#include <cstdint>
#include <span>

#include "server/log/hex_dump.h"

namespace vonel {

enum class FrameSide : uint8_t { kFromTerminal, kToTerminal };

DumpMask PersonalCodeBytes(std::span<const uint8_t> payload, FrameSide side);

}  // namespace vonel
