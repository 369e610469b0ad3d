// Group rules of the access decision: whether the passage lies inside the bands of the
// person's group for the day (weekday, weekend or holiday group), of one of the
// person's three auxiliary groups, or of the person's own bands on this terminal.
//
// These are the only time rules that ask the database: for a group's band set, whether
// a date is a holiday at a plant, and for the credential x terminal bands. The lookups
// are passed in as GroupLookups, whose members have the signatures of the database
// operations (server/db/person_ops.h), so the server fills it with those operations and
// tests with fakes. Each rule gives 1 inside, 2 outside the group's bands, 0 when the
// group cannot be used (no such group, or a failed lookup).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/access/access_record.h"
#include "server/access/time_bands.h"
#include "server/protocol/message_layout.h"

namespace vonel {

struct GroupLookups {
  // A group's band set (28 bytes into `band`); >= 0 found, negative not usable.
  std::function<int32_t(int nt, std::string_view end_ip, std::string_view grupo, uint8_t* band)>
      ver_grp_set;
  // Whether the date `reg` (DDMMYY) is a holiday at plant `pta`: non-zero yes, 0 no,
  // negative failed.
  std::function<int32_t(int nt, std::string_view reg, std::string_view pta)> ver_feriado;
  // The person's bands on the terminal for day type and weekday `dia_sem` (28 bytes into
  // `band`) and the group text `laces`; below 1 not usable.
  std::function<int32_t(int nt, std::string_view matricula, std::string_view end_ip,
                        std::string_view dia_sem, uint8_t* band, std::string* laces)>
      sqlver_matnodar_tcp;
};

// What the group rules need to know of the request.
struct GroupQuery {
  int nt = 0;
  std::string_view end_ip;     // the terminal's address, 15 characters
  std::string_view matricula;  // the credential being decided (credential x terminal)
  std::string_view plant;      // the terminal's plant code (credential x terminal)
  bool holiday = false;        // the terminal lookup reported today as a holiday
};

inline constexpr int kGroupNotUsable = 0;
inline constexpr int kGroupInside = 1;
inline constexpr int kGroupOutside = 2;

// The group code of the day: the holiday group on a holiday, else the Sunday group on
// weekday 1, the Saturday group on weekday 7, the weekday group otherwise (3 characters).
std::string_view DayGroupCode(const AccessRecord& record, bool holiday, int weekday);

// Group rule: the day's group, its bands from the database, the day-band rule on them.
// Inside: the lookup's result goes to positions 25-27 as three digits.
int GroupRule(const GroupLookups& db, const GroupQuery& q, const PassageTime& t,
              AccessRecord* record, BandMatch* match);

// Auxiliary-group rule: the three auxiliary groups in order, each whose validity window
// holds the passage tried like the group rule; the first inside ends the rule with 1;
// else 2 when any was outside, else 0.
int AuxiliaryGroupRule(const GroupLookups& db, const GroupQuery& q, const PassageTime& t,
                       AccessRecord* record, BandMatch* match);

// Credential x terminal rule: the day type ('8' on a holiday at the plant, else the
// weekday digit) and the person's bands on this terminal. Inside: the group text goes to
// positions 25-27.
int CredentialTerminalRule(const GroupLookups& db, const GroupQuery& q, const PassageTime& t,
                           AccessRecord* record, BandMatch* match);

}  // namespace vonel
