// The access-record update after a released passage: the field edits that bring the
// record up to date, and what sqlat_tab_acesso_intj2 writes back: the 81-character
// summary of the access record (cRegistro) and the five date-times of RegisHA
// (cRegistro_dthora).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "server/access/access_record.h"

namespace vonel {

inline constexpr size_t kAccessSummarySize = 81;

// Positions 0-11, 22, 23, 24, 25-27, 237-242, 243-246, 247-261, 263-273, 355-356, the six
// interval credit counts (357-358, 363-364, ... 387-388), 393-402 and 28-30, in order.
std::string AccessSummary(const AccessRecord& record);

// RegisHA positions 12-71: five date-time fields of 12 characters.
std::string DateTimeSummary(const RegisHA& regisha);

// The person's position after a passage through a terminal of zone `position`: one less
// on an exit (not below 0), as two digits.
std::string PositionAfterPassage(int position, bool exit);

// Lowers the message counter (positions 355-356) by one, not below 0.
void ConsumeMessageUnit(AccessRecord* record);

// Lowers the credit count of interval `index` (0..5) by one, not below 0.
void ConsumeIntervalCredit(AccessRecord* record, int index);

// The anti-double field of RegisHA (positions 60-71): "010106000000" when `tempoantid` is
// 0 or the person is not under anti-double control (position 493 not '1'), else the
// passage's DDMMYYhhmm followed by "00".
std::string AntiDoubleText(int tempoantid, char anti_double_control, std::string_view ddmmyyhhmm);

}  // namespace vonel
