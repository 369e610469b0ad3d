// The NoticeRecord: 48 characters written to the database with sqlavisa_cpbb_novell_tcp
// whenever a machine reports an outcome or an event.
//
//   offset 0   15  terminal address "000.000.000.000"
//          15   2  notice code (or command number), two decimal digits
//          17   1  kind: '1' raised by a machine itself, '8' command executed,
//                  '9' command failed, '2' progress of a transfer
//          18  30  text; for kind '1': date and time DDMMYYhhmm, the matrícula (12
//                  characters) and 8 blanks
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vonel {

inline constexpr size_t kNoticeSize = 48;
inline constexpr size_t kNoticeTextSize = 30;
inline constexpr char kNoticeKindEvent = '1';
inline constexpr char kNoticeKindExecuted = '8';
inline constexpr char kNoticeKindFailed = '9';

// The record; the address and the text are blank-padded or cut to their widths.
std::string BuildNotice(std::string_view end_ip, unsigned code, char kind, std::string_view text);

// The text of a kind-'1' notice: the first 10 characters of `datetime` (DDMMYYhhmmss),
// the 12-character matrícula, blanks.
std::string NoticeEventText(std::string_view datetime, std::string_view matricula);

}  // namespace vonel
