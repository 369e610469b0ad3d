/*
 * Builds the 48-character notice from fixed-width fields, each cut or blank-padded by Field.
 */
#include "server/protocol/notice_record.h"

#include "server/protocol/conversions.h"

namespace vonel {

namespace {

std::string Field(std::string_view text, size_t width) {
  // substr cuts a long text to `width`, and resize pads a short one with blanks.
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::string BuildNotice(std::string_view end_ip, unsigned code, char kind, std::string_view text) {
  // 15 + 2 + 1 + 30 = 48 characters.
  std::string notice = Field(end_ip, 15) + TwoDigits(code) + kind + Field(text, kNoticeTextSize);
  return notice;
}

std::string NoticeEventText(std::string_view datetime, std::string_view matricula) {
  // 10 + 12 characters, padded with 8 blanks to the 30-character text field.
  return Field(Field(datetime, 10) + Field(matricula, 12), 30);
}

}  // namespace vonel
