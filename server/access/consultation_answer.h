// The rules of a V request and the full Y answer they give: the rules run from the access
// record's own switches, and the answer's bits carry the result of every rule of the
// person (the terminal decides from them): Y, status1, status2, position, flags, PIN,
// message, template areas, template level, trailing byte.
//
// The rules (meal, day bands or interval credits, work-day rules, restriction period,
// groups, validity, position, function, vehicle, credit-time limit, message, templates)
// are a function of the records and the lookups, so that tests run them with fakes. The
// states that send the answers are in server/terminal/consultation_answers.h.
#pragma once

#include <string_view>

#include "server/access/access_lookups.h"
#include "server/access/access_record.h"
#include "server/access/transaction_record.h"
#include "server/log/operator_log.h"

namespace vonel {

// Flags byte (byte 4) of the full answer beyond the block flags.
inline constexpr uint8_t kFlagVehicleBlocked = 0x20;
inline constexpr uint8_t kFlagVehicleRefused = 0x40;
inline constexpr uint8_t kFlagCreditTimeLimit = 0x80;

// Trailing byte of the full answer.
inline constexpr uint8_t kTrailerDuressTemplates = 0x08;
inline constexpr uint8_t kTrailerMealInterval = 0x10;
inline constexpr uint8_t kTrailerPlantExit = 0x20;

// Runs the rules of a V request for terminal `nt` (address `end_ip`) on the person's
// records and leaves the Y answer in tr->answer / tr->answer_len. Updates the fields the
// later steps read (status, status1, status2, message, meal and interval results) and
// the access record's positions 23-24, 25-27, 28-30 and 1345.
// The lines the rules write go to `log`.
void EvaluateConsultation(const AccessLookups& db, const AccessSettings& settings, int nt,
                          std::string_view end_ip, TransactionRecord* tr, AccessRecord* access,
                          const Regisnovo& regisnovo, const RegisHA& regisha, LogSink& log);

// The template level (position 1345) for the terminal's template family: read for
// families 1 (handkey) and 2, 3 (veri); '2' for families 4, 5; '5' for 6, 7; else '0'.
void ReadTemplateLevel(const AccessLookups& db, int nt, char family, std::string_view matricula,
                       AccessRecord* access);

}  // namespace vonel
