// Work-day rules: the rest between two work days (AccessRecord 501-518) and the bands an
// exit must use once the work day has run longer than its limit (Regisnovo 22-25).
// Both run only when the passage lies inside one of the person's day bands.
#pragma once

#include <cstdint>

#include "server/access/access_record.h"
#include "server/access/time_bands.h"
#include "server/protocol/message_layout.h"

namespace vonel {

// Work-day rest rule (position 501 '1', else 0): 1 when the rest since the reference
// date-time at 502-511 is shorter than the minimum rest at 512-514, allowing for the
// tolerances at 515-516 and 517-518 and the matched band `match`; 0 otherwise.
int WorkdayRestRule(const AccessRecord& record, const BandMatch& match, const PassageTime& t);

// Work-day band rule (workday_band_check '1' and Regisnovo 25 '1', else 0): on an exit
// after more than the work-day limit (Regisnovo 22-24) since the start of the work day
// (RegisHA 36-45), the passage must lie inside bands 2..7 of the weekday's band set; the
// first that holds is recorded in `match` and gives 0, none gives band number 0 and 1.
// Every other case gives 0.
int WorkdayBandRule(char workday_band_check, const Regisnovo& regisnovo, const RegisHA& regisha,
                    const AccessRecord& record, uint8_t direction, const PassageTime& t,
                    BandMatch* match);

}  // namespace vonel
