// Helpers shared by the tests of the V and I rules: a person as the consultation leaves
// her records (active, one band 00:00-23:59 every day, no validity end, groups checked),
// a request at a demo terminal, and lookups that answer like a small database.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "server/access/access_lookups.h"
#include "server/access/access_record.h"
#include "server/access/access_test_support.h"
#include "server/access/passage_test_support.h"
#include "server/access/personal_code.h"
#include "server/access/record_fields.h"
#include "server/access/transaction_record.h"

namespace vonel::test {

struct Person {
  AccessRecord access = Zeroed<AccessRecord>();
  Regisnovo regisnovo = Zeroed<Regisnovo>();
  RegisHA regisha = Zeroed<RegisHA>();

  Person() {
    namespace a = access_pos;
    SetField(&access, a::kMatricula, "000100000001");
    SetField(&access, a::kWeekdayGroup, "001");
    SetField(&access, a::kPin, ScramblePin("000001", 17));
    SetField(&access, a::kCardKind, "1");
    SetField(&access, a::kPosition, "03");
    for (int day = 1; day <= 7; ++day)
      SetBand(&access, a::kDayBands + 28 * (day - 1), 0, 0, 23, 59);
    SetField(&access, a::kValidityEnd, "3112492359");
    SetField(&access, a::kLastIntervalPassage, "          ");
    SetField(&access, a::kMessage, std::string(32, ' '));
    SetField(&access, a::kMessageDate, "000000");
    SetField(&access, a::kSaturdayGroup, "001001001");
    SetField(&access, a::kPositionControl, "0011100000");  // 493-502: checks on, rules off
    SetField(&regisha, regisha_pos::kAntiDouble, regisha_pos::kNoAntiDouble);
  }
  void Set(size_t pos, std::string_view text) { SetField(&access, pos, text); }
};

// A V or I request of 000100000001 on Tuesday 04/06/24 at 10:00, entry, at an ordinary
// terminal (type '3', group 001, plant 001, no templates), person found (num_reg 1).
inline TransactionRecord Request(uint8_t id) {
  TransactionRecord tr;
  tr.request_id = id;
  std::memcpy(tr.matricula, "000100000001", 12);
  std::memcpy(tr.received_matricula, "000100000001", 12);
  tr.passage_time = At(10, 0, 4, 6, 24, 3);
  tr.terminal.terminal_type = '3';
  std::memcpy(tr.terminal.default_group, "001", 3);
  std::memcpy(tr.terminal.plant, "001", 3);
  tr.num_reg = 1;
  return tr;
}

// Lookups with settable answers; the calls they received are recorded.
struct FakeLookups {
  int32_t group_result = 1;  // the group's number; negative: no such group
  uint8_t group_band[4] = {0, 0, 23, 59};
  int32_t plant_result = 0;
  std::string plant_validity;
  int32_t function_result = 0;
  int32_t vehicle_result = 1;
  std::string vehicle_validity = "3112492359";
  std::string vehicle_blocked = "0";
  int32_t credit_time_result = 1;
  char level = '3';
  std::vector<std::string> calls;

  AccessLookups Lookups() {
    AccessLookups l;
    l.groups.ver_grp_set = [this](int, std::string_view, std::string_view grupo, uint8_t* band) {
      calls.push_back("grupo " + std::string(grupo));
      std::memset(band, 0, 28);
      std::memcpy(band, group_band, 4);
      return group_result;
    };
    l.groups.ver_feriado = [](int, std::string_view, std::string_view) { return 0; };
    l.groups.sqlver_matnodar_tcp = [](int, std::string_view, std::string_view, std::string_view,
                                      uint8_t*, std::string*) { return 0; };
    l.plant_validity = [this](int, std::string_view, std::string_view, std::string* v) {
      calls.push_back("planta");
      if (plant_result > 0) *v = plant_validity;
      return plant_result;
    };
    l.function = [this](int, std::string_view, int32_t code) {
      calls.push_back("funcao " + std::to_string(code));
      return function_result;
    };
    l.vehicle = [this](int, std::string_view, std::string_view vehicle, std::string* validity,
                       std::string* blocked) {
      calls.push_back("veiculo " + std::string(vehicle));
      if (vehicle_result != 0) {
        *validity = vehicle_validity;
        *blocked = vehicle_blocked;
      }
      return vehicle_result;
    };
    l.credit_time = [this](int, std::string_view, std::string_view data_ref, int32_t tipo) {
      calls.push_back("credito " + std::string(data_ref) + " " + std::to_string(tipo));
      return credit_time_result;
    };
    l.template_level = [this](int, bool veri, std::string_view, char* out) {
      calls.push_back(veri ? "nivel veri" : "nivel");
      *out = level;
      return 1;
    };
    return l;
  }
};

}  // namespace vonel::test
