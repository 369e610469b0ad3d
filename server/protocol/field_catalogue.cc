/*
 * Holds the field catalogue as a constexpr table indexed by field code and encodes a value text
 * through it. EncodeField looks up the code's spec through FieldOf and zero-fills the spec's size
 * in the output. It then applies the encoder's rule, reading the text through Value, which pads so
 * that every encoder can read fixed offsets without length checks. The kBand and kBands encoders
 * share PackBand, which callers can also use directly.
 */
#include "server/protocol/field_catalogue.h"

#include <algorithm>
#include <array>
#include <string>

namespace vonel {

namespace {

using E = FieldEncoder;

constexpr size_t kAddressDotAt = 13;
constexpr size_t kBandDigits = 8;
constexpr size_t kBandsPerSet = 7;

// The catalogue, code by code.
constexpr std::array<FieldSpec, kFieldCodeMax + 1> BuildCatalogue() {
  // A code not named by a set call would keep the default kZero with size 0; the calls below cover
  // 0..81 without gaps.
  std::array<FieldSpec, kFieldCodeMax + 1> c{};
  const auto set = [&c](int first, int last, E encoder, uint8_t size) {
    for (int code = first; code <= last; ++code) c[static_cast<size_t>(code)] = {encoder, size};
  };
  set(0, 0, E::kBcd12, 6);
  set(1, 12, E::kInt, 1);
  set(13, 13, E::kText, 6);
  set(14, 14, E::kPairs, 5);
  set(15, 15, E::kPairs, 3);
  set(16, 16, E::kByte2, 1);
  set(17, 17, E::kInt, 1);
  set(18, 18, E::kOpt6, 6);
  set(19, 20, E::kPairs, 3);
  set(21, 21, E::kInt, 1);
  set(22, 22, E::kText, 32);
  set(23, 23, E::kBands, 21);
  set(24, 26, E::kInt, 2);
  set(27, 28, E::kPairs, 5);
  set(29, 29, E::kInt, 2);
  set(30, 31, E::kPairs, 5);
  set(32, 32, E::kInt, 2);
  set(33, 34, E::kPairs, 5);
  set(35, 38, E::kInt, 2);
  set(39, 52, E::kBands, 21);
  set(53, 58, E::kBand, 3);
  set(59, 60, E::kPairs, 5);
  set(61, 66, E::kInt, 1);
  set(67, 67, E::kAddress, 9);
  set(68, 68, E::kZero, 2);
  set(69, 69, E::kInt, 1);
  set(70, 79, E::kZero, 2);
  set(80, 81, E::kStamp, 12);
  return c;
}

// The table is evaluated at compile time, so a lookup is plain array indexing.
constexpr std::array<FieldSpec, kFieldCodeMax + 1> kCatalogue = BuildCatalogue();

// The value as the encoders read it: past its end, digits read '0' and text reads ' '.
class Value {
 public:
  explicit Value(std::string_view text) : text_(text) {}
  char Digit(size_t i) const {
    const char c = i < text_.size() ? text_[i] : '0';
    // Non-digit characters also read as '0', so "4x" gives the pair value 40.
    return c >= '0' && c <= '9' ? c : '0';
  }
  char At(size_t i) const { return i < text_.size() ? text_[i] : ' '; }
  int Number(size_t at, size_t digits) const {
    int v = 0;
    for (size_t i = 0; i < digits; ++i) v = v * 10 + (Digit(at + i) - '0');
    return v;
  }
  // Pair gives the decimal value 0..99 of two digits ("12" -> 0x0C); Packed puts the digits in two
  // nibbles ("12" -> 0x12).
  uint8_t Pair(size_t at) const { return static_cast<uint8_t>(Number(at, 2)); }
  uint8_t Packed(size_t at) const {
    return static_cast<uint8_t>((Digit(at) - '0') << 4 | (Digit(at + 1) - '0'));
  }
  bool Blank(size_t n) const {
    for (size_t i = 0; i < n; ++i) {
      if (At(i) != ' ') return false;
    }
    return true;
  }
  // The decimal value of the leading digits (after blanks), as a C library reads it.
  uint64_t Decimal() const {
    size_t i = 0;
    while (i < text_.size() && text_[i] == ' ') ++i;
    uint64_t v = 0;
    for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) {
      v = v * 10 + static_cast<uint64_t>(text_[i] - '0');
      // The running value is cut to its low 32 bits at each step, so a long digit string cannot
      // overflow the uint64_t.
      if (v > 0xFFFFFFFFull) v &= 0xFFFFFFFFull;
    }
    return v;
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

void Bands(const Value& v, size_t count, uint8_t* out) {
  for (size_t b = 0; b < count; ++b) {
    char band[kBandDigits];
    // Band b reads digits 8b..8b+7 and writes bytes 3b..3b+2, so seven bands use 56 digits and 21
    // bytes.
    for (size_t i = 0; i < kBandDigits; ++i) band[i] = v.Digit(b * kBandDigits + i);
    PackBand(std::string_view(band, kBandDigits), out + 3 * b);
  }
}

}  // namespace

std::optional<FieldSpec> FieldOf(int code) {
  if (code < 0 || code > kFieldCodeMax) return std::nullopt;
  return kCatalogue[static_cast<size_t>(code)];
}

void PackBand(std::string_view hhmmhhmm, uint8_t out[3]) {
  const Value v(hhmmhhmm);
  // s and e are minutes since midnight: 08:00 is 480 = 1*256 + 224 and 18:00 is 1080 = 4*256 + 56,
  // giving 224, 0x14, 56.
  const int s = v.Number(0, 2) * 60 + v.Number(2, 2);
  const int e = v.Number(4, 2) * 60 + v.Number(6, 2);
  out[0] = static_cast<uint8_t>(s % 256);
  out[1] = static_cast<uint8_t>(((s / 256) & 7) * 16 + e / 256);
  out[2] = static_cast<uint8_t>(e % 256);
}

int EncodeField(int code, std::string_view text, std::span<uint8_t> out) {
  const std::optional<FieldSpec> entry = FieldOf(code);
  // Returning before any write leaves a too-short buffer untouched.
  if (!entry || out.size() < entry->size) return -1;
  const Value v(text);
  uint8_t* o = out.data();
  const size_t size = entry->size;
  // Zero-filling first makes every byte an encoder skips come out as 0, such as the last two
  // kAddress bytes without a dot and all of kZero.
  std::fill_n(o, size, uint8_t{0});
  switch (entry->encoder) {
    case E::kBcd12:
      for (size_t i = 0; i < 6; ++i) o[i] = v.Packed(2 * i);
      break;
    case E::kInt: {
      const uint64_t n = v.Decimal();
      // Only the low size bytes are emitted, so 70000 = 0x11170 gives 0x11 0x70 at size 2.
      for (size_t i = 0; i < size; ++i) o[i] = static_cast<uint8_t>(n >> (8 * (size - 1 - i)));
      break;
    }
    case E::kText:
      for (size_t i = 0; i < size; ++i) o[i] = static_cast<uint8_t>(v.At(i));
      break;
    case E::kByte2:
      o[0] = v.Pair(0);
      break;
    case E::kPairs:
      for (size_t i = 0; i < size; ++i) o[i] = v.Pair(2 * i);
      break;
    case E::kAddress:
      for (size_t i = 0; i < 5; ++i) o[i] = v.Pair(2 * i);
      // A dot at character 13 marks dotted groups: "0102030405192.168.001.025" gives 192, 168, 1
      // and 25 from characters 10, 14, 18 and 22.
      if (v.At(kAddressDotAt) == '.') {
        for (size_t i = 0; i < 4; ++i) o[5 + i] = static_cast<uint8_t>(v.Number(10 + 4 * i, 3));
      } else {
        o[5] = v.Pair(10);
        o[6] = v.Pair(12);
      }
      break;
    case E::kOpt6:
      // At pads with spaces, so an empty or short all-blank value also counts as blank and turns
      // the whole field into spaces.
      if (v.Blank(11)) {
        std::fill_n(o, size, static_cast<uint8_t>(' '));
      } else {
        o[0] = static_cast<uint8_t>(v.At(0));
        for (size_t i = 0; i < 5; ++i) o[1 + i] = v.Pair(1 + 2 * i);
      }
      break;
    case E::kBand:
      Bands(v, 1, o);
      break;
    case E::kBands:
      Bands(v, kBandsPerSet, o);
      break;
    case E::kStamp:
      for (size_t i = 0; i < 6; ++i) o[i] = v.Packed(2 * i);
      for (size_t i = 0; i < 5; ++i) o[6 + i] = v.Pair(12 + 2 * i);
      // The digit at character 22 is stored as its value, 0..9, not as a character.
      o[11] = static_cast<uint8_t>(v.Digit(22) - '0');
      break;
    case E::kZero:
      break;
  }
  return static_cast<int>(size);
}

}  // namespace vonel
