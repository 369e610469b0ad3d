/*
 * Implements the group rules of the access decision on top of GroupLookups, each returning
 * kGroupInside, kGroupOutside or kGroupNotUsable. GroupRule and AuxiliaryGroupRule both end in
 * GroupBands, which fetches a group's band set, applies DayBandRule and, only when inside, writes
 * the lookup's number into the record's passage group. CredentialTerminalRule follows the same
 * pattern with the person's own bands on the terminal. An empty lookup function is treated as a
 * failed lookup and gives kGroupNotUsable.
 */
#include "server/access/group_rules.h"

#include "server/access/calendar.h"
#include "server/access/record_fields.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

inline constexpr size_t kGroupCodeSize = 3;
inline constexpr size_t kAuxGroupCount = 3;
// 3 code characters plus two date-time texts; the slots line up only if kDateTimeTextSize is 10.
inline constexpr size_t kAuxGroupSize = 23;  // code, window start, window end

// The database part of the group rule for one group code.
int GroupBands(const GroupLookups& db, const GroupQuery& q, std::string_view group,
               const PassageTime& t, AccessRecord* record, BandMatch* match) {
  uint8_t band[kBandSetSize] = {};
  // An empty function yields -1, so the group counts as not usable.
  const int32_t result = db.ver_grp_set ? db.ver_grp_set(q.nt, q.end_ip, group, band) : -1;
  if (result < 0) return kGroupNotUsable;
  if (DayBandRule(band, t, match) != 0) return kGroupOutside;
  // Only an inside result writes the record; outside or not usable leaves the passage group as it
  // was.
  SetField(record, access_pos::kPassageGroup, DecimalDigits(result, 3));
  return kGroupInside;
}

// A window end that parses to day 0, month 0, year 2000 counts as unset, and one unset end
// disables the slot.
bool ZeroDateTime(const CivilTime& c) { return c.day == 0 && c.month == 0 && c.year == 2000; }

}  // namespace

std::string_view DayGroupCode(const AccessRecord& record, bool holiday, int weekday) {
  size_t pos = access_pos::kWeekdayGroup;
  if (holiday) {
    pos = access_pos::kHolidayGroup;
  } else if (weekday == 1) {
    pos = access_pos::kSundayGroup;
  } else if (weekday == 7) {
    pos = access_pos::kSaturdayGroup;
  }
  return FieldText(record, pos, kGroupCodeSize);
}

int GroupRule(const GroupLookups& db, const GroupQuery& q, const PassageTime& t,
              AccessRecord* record, BandMatch* match) {
  // Copied out of the record, because GroupBands writes to the record afterwards.
  const std::string group(DayGroupCode(*record, q.holiday, t.weekday));
  LogLine("\n Grupo = %c%c%c", group[0], group[1], group[2]);
  return GroupBands(db, q, group, t, record, match);
}

int AuxiliaryGroupRule(const GroupLookups& db, const GroupQuery& q, const PassageTime& t,
                       AccessRecord* record, BandMatch* match) {
  const CivilTime now = PassageCivil(t);
  bool any_outside = false;
  for (size_t i = 0; i < kAuxGroupCount; ++i) {
    const size_t at = access_pos::kAuxGroups + i * kAuxGroupSize;
    const std::string group(FieldText(*record, at, kGroupCodeSize));
    const CivilTime from =
        ParseDateTimeText(FieldText(*record, at + kGroupCodeSize, kDateTimeTextSize));
    const CivilTime to = ParseDateTimeText(
        FieldText(*record, at + kGroupCodeSize + kDateTimeTextSize, kDateTimeTextSize));
    // Both ends are inclusive, so a passage exactly at the window's end still tries the group.
    const bool window = !ZeroDateTime(from) && !ZeroDateTime(to) && CompareTimes(from, to) <= 0 &&
                        CompareTimes(from, now) <= 0 && CompareTimes(now, to) <= 0;
    LogLine("i = %d, interv = %d", static_cast<int>(i), window ? 1 : 0);
    if (!window) continue;
    const int result = GroupBands(db, q, group, t, record, match);
    LogLine(" grupo_ok = %d", result);
    // The first inside slot decides and later slots are not looked up. Example: slot 0 outside and
    // slot 1 inside gives 1; slot 0 outside, slot 1 not usable and slot 2 out of window gives 2.
    if (result == kGroupInside) return kGroupInside;
    if (result == kGroupOutside) any_outside = true;
  }
  return any_outside ? kGroupOutside : kGroupNotUsable;
}

int CredentialTerminalRule(const GroupLookups& db, const GroupQuery& q, const PassageTime& t,
                           AccessRecord* record, BandMatch* match) {
  LogLine("**************** VERIFICA (MATRICULA X NODAR) ******************");
  const int32_t holiday = db.ver_feriado ? db.ver_feriado(q.nt, PassageDateText(t), q.plant) : -1;
  if (holiday < 0) return kGroupNotUsable;
  const char weekday = static_cast<char>('0' + t.weekday);
  // Day type, then weekday: on weekday 3 this is "33", or "83" on a plant holiday. The holiday
  // comes from the lookup here, not from q.holiday.
  const char dia_sem[2] = {holiday != 0 ? '8' : weekday, weekday};

  uint8_t band[kBandSetSize] = {};
  std::string laces;
  const int32_t result = db.sqlver_matnodar_tcp
                             ? db.sqlver_matnodar_tcp(q.nt, q.matricula, q.end_ip,
                                                      std::string_view(dia_sem, 2), band, &laces)
                             : -1;
  if (result < 1) return kGroupNotUsable;
  if (DayBandRule(band, t, match) != 0) return kGroupOutside;
  // The first three characters of laces become the passage group.
  SetField(record, access_pos::kPassageGroup, std::string_view(laces).substr(0, kGroupCodeSize));
  return kGroupInside;
}

}  // namespace vonel
