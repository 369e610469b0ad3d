// The answers to a V request: the full Y answer of a registered person, whose bits carry
// the result of every rule of the person (the terminal decides from them), and the fixed
// answers for a refusal and for a person who is not registered. Each answer is sent and
// the reply (the passage result W, or } for the duress templates) is waited for.
//
//   ProcessaRegCadastrado  the rules from the access record's own switches, then
//                          Y, status1, status2, position, flags, PIN, message, template
//                          areas, template level, trailing byte
//   RefusalAnswer          Y, status, 0x80, 0x00, flags (+ three zero bytes for a PIN)
//   UnknownPersonAnswer    Y, 0x30 | 8 x listed | status, 0x00, 0x99, flags (+ PIN zeros)
//
// The rules (meal, day bands or interval credits, work-day rules, restriction period,
// groups, validity, position, function, vehicle, credit-time limit, message, templates)
// are EvaluateConsultation, a function of the records and the lookups, so that tests run
// them with fakes.
#pragma once

#include <string_view>

#include "server/access/access_lookups.h"
#include "server/access/access_record.h"
#include "server/protocol/transaction_record.h"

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
void EvaluateConsultation(const AccessLookups& db, const AccessSettings& settings, int nt,
                          std::string_view end_ip, TransactionRecord* tr, AccessRecord* access,
                          const Regisnovo& regisnovo, const RegisHA& regisha);

// The template level (position 1345) for the terminal's template family: read for
// families 1 (handkey) and 2, 3 (veri); '2' for families 4, 5; '5' for 6, 7; else '0'.
void ReadTemplateLevel(const AccessLookups& db, int nt, char family, std::string_view matricula,
                       AccessRecord* access);

void ProcessaRegCadastrado(int nt);
void RefusalAnswer(int nt);
void UnknownPersonAnswer(int nt);

}  // namespace vonel
