// A passage a smart-card terminal decided off line (K) of a person the consultation
// found: the card carries the person's last passages, and the record is brought up to
// date from them before the passage is stored. Pure functions on the person's records.
//
// Released code (Reconcile), the record's date and time compared with the last passage
// (positions 237-246):
//   not earlier  the last passage, the terminal (247-261), the zone of byte 8 (23-24), the
//                interval of byte 17 (357) and its credits of byte 18 (363-364), the status
//                digit of byte 19 (10 gives '0'; not for a substitute card), the plant
//                (28-30), the message counter of byte 20 (355-356); with byte 17 not zero
//                also the last interval passage (393-402); with the meal-interval rule the
//                start (entry) or end (exit) of the work day in RegisHA. Flags 1 (+2, +4)
//   earlier      with byte 17 not zero and the record later than 393-402: those fields
//                but the last passage (flags 2); with the meal-interval rule, an entry
//                later than the work day's start, an exit later than its end, moves it
//                (flags 4)
// Forced consultation (Forced, byte 19 asked for it although the code is not released):
//   not earlier  the status digit becomes '3' for a substitute card, else byte 19's; the
//                flags 1; earlier: nothing.
// Flags 0: nothing changed, nothing is written back. The write-back (sqlat_dados_smart)
// takes the 60-character summary (SmartSummary), RegisHA's five date-times, the interval
// (byte 17) and the flags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/access/access_record.h"
#include "server/protocol/message_passages.h"

namespace vonel {

inline constexpr uint8_t kSmartLastPassage = 1;
inline constexpr uint8_t kSmartIntervalPassage = 2;
inline constexpr uint8_t kSmartWorkday = 4;

struct SmartCardContext {
  std::string_view end_ip;
  std::string_view plant;      // 3 characters
  bool substitute = false;     // the person was found as a substitute card's holder
  bool meal_interval = false;  // the terminal's and the person's meal-interval rule
};

struct SmartCardOutcome {
  uint8_t flags = 0;
  std::vector<std::string> lines;  // what the comparison logs, in order
};

SmartCardOutcome ReconcileSmartCard(const OfflineTransaction& k, const SmartCardContext& c,
                                    AccessRecord* record, RegisHA* regisha);
SmartCardOutcome ForcedSmartCard(const OfflineTransaction& k, const SmartCardContext& c,
                                 std::string_view matricula, AccessRecord* record);

// Positions 0-11, 23, 24, "000", 237-242, 243-246, 247-261, 355-356, 363-364, 393-402, 22
// and 28-30: 60 characters.
inline constexpr size_t kSmartSummarySize = 60;
std::string SmartSummary(const AccessRecord& record);

}  // namespace vonel
