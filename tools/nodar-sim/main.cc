// nodar-sim: a simulated terminal (or a crowd of them) for trying a server by hand.
//
//   nodar-sim [--server 127.0.0.1] [--port 1365] [--local 127.0.0.5] [--type 1|10]
//             [--address 127.000.000.005] [--init right|wrong|silent]
//             [--commands answer|other|nao|silent]
//             [--send <hex>]... [--wait <seconds>] [--count <n>]
//
// One terminal: connects from --local, registers, answers the initialisation, sends each
// --send payload as a data frame, then prints what it receives (polls included) until the
// server closes or --wait seconds pass (0, the default, waits for the close). With
// --init wrong it answers "!" to the initialisation, and again every second.
// Commands the server sends meanwhile are answered as --commands says: answer (the
// default: the command's code and plausible data), other (another code: 'b' to 'a'), nao
// ("NAO IMPLEMENTADO"), silent (no answer); the polls received are counted and printed
// when the terminal leaves.
// --count n: starts n terminals from --local upwards, reports how many reached service,
// keeps them connected for --wait seconds and closes them.
//
// Passages (one terminal; the answers are printed decoded, then the terminal leaves
// unless --wait is given):
//
//   --badge <matrícula>     presents a badge on line: V, the server's Y answer, the
//                           terminal's decision sent as W, the server's Z
//   --identify <matrícula>  an identification I and the server's J decision
//   --upload <matrícula>    a passage stored off line, O, acknowledged with Z
//   --upload-k <matrícula>  the same as K (with its transaction)
//
// with, where they apply: --at "YYYY-MM-DD hh:mm" (default: now), --exit, --pin, --meal,
// --templates, --biometric, --family <template family of the terminal, for decoding Y>,
// --vehicle <12 hex>, --function <code>, --decision <code> (default: the terminal's own
// decision on Y; 16 for uploads), --column <access column>, --zone <terminal zone>,
// --checks <hex, I>, --pin-entered <6 digits, I>, --consult (K: consult the person
// anyway), --no-w (present the badge but never answer Y).
//
// Other actions (one terminal; tools/nodar-sim/actions.h), the answers printed decoded:
//
//   --emergency <input>        an emergency E (inputs 1-4; no answer)
//   --inputs short|long        the 24 inputs F (--states <hex>, --aux <hex>: item 0xC0)
//   --pending <identifier>     a pending identification G (14 hex digits; --serial N,
//                              --flagged); updates are answered with H (--result N)
//   --card-report <card>       a card update report L (--serial N, --expired, --free N)
//   --load-ack <load>          a load acknowledgement 7 (--free N; no answer)
//   --message <matrícula>      a message query 8 (--echo: without asking for it)
//   --smart <matrícula>        a smart-card passage K with the card's data (--zone Z,
//                              --interval N, --credits N, --status N, --counter N,
//                              --decision, --column, --exit)
//
// Load (for scripts/bench.sh; see tools/nodar-sim/load.h):
//
//   --load closed|open|idle --count N [--rate R] [--duration S] [--people P] [--local A]
//          [--starting K]
//
// connects N terminals from --local upwards (default 127.1.0.1, the site of
// tools/bench/fill_site.sql), K at a time (default 100), waits until all are in service,
// then presents the site's badges for S seconds (default 30): back to back at every
// terminal (closed), or R passages per second spread over the terminals (open), or none
// while they stay connected (idle). Prints its figures as name=value
// lines: terminals in service and the time they took, passages, released passages,
// failures, passages per second, V->Y and W->Z in microseconds (p50, p99, p99.9), and its
// own CPU time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/nodar-sim/actions.h"
#include "tools/nodar-sim/commands.h"
#include "tools/nodar-sim/load.h"
#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

using vonel::sim::Frame;
using vonel::sim::Options;
using vonel::sim::Terminal;
namespace sim = vonel::sim;

namespace {

bool ParseHex(const std::string& hex, std::vector<uint8_t>* out) {
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    std::string pair = hex.substr(i, 2);
    long v = std::strtol(pair.c_str(), &end, 16);
    if (*end != '\0') return false;
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

int Usage() {
  fprintf(stderr,
          "uso: nodar-sim [--server A] [--port P] [--local 127.0.0.x] [--type 1|10]\n"
          "               [--address E] [--init right|wrong|silent] [--send HEX]...\n"
          "               [--commands answer|other|nao|silent]\n"
          "               [--wait S] [--count N]\n"
          "               [--badge M | --identify M | --upload M | --upload-k M]\n"
          "               [--at \"AAAA-MM-DD hh:mm\"] [--exit] [--pin] [--meal] [--templates]\n"
          "               [--biometric] [--family F] [--vehicle HEX] [--function N]\n"
          "               [--decision N] [--column C] [--zone Z] [--checks HEX]\n"
          "               [--pin-entered DIGITOS] [--consult] [--no-w]\n"
          "               [--emergency N | --inputs short|long | --pending ID |\n"
          "                --card-report ID | --load-ack N | --message M | --smart M]\n"
          "               [--states HEX] [--aux HEX] [--serial N] [--flagged] [--result N]\n"
          "               [--expired] [--free N] [--echo] [--interval N] [--credits N]\n"
          "               [--status N] [--counter N]\n"
          "       nodar-sim --load closed|open|idle --count N [--rate R] [--duration S]\n"
          "               [--people P] [--local A] [--starting K] [--server A] [--port P]\n");
  return 2;
}

enum class Kind { kNone, kBadge, kIdentify, kUpload, kUploadK };

struct PassageArgs {
  Kind kind = Kind::kNone;
  std::string matricula;
  sim::Passage when = sim::Passage::Now();
  sim::ConsultationOptions v;
  sim::IdentificationOptions i;
  char family = '0';
  std::optional<uint8_t> decision;
  uint8_t column = 0;
  uint8_t zone = 0;
  bool consult = false;
  bool no_w = false;
};

constexpr int kAnswerMs = 10000;
// Start-up attempts of the single terminal, and the pause between two.
constexpr int kStartAttempts = 10;
constexpr int kRetrySeconds = 2;

// The next data frame, decoded and printed; nullopt when none came.
std::optional<sim::Answer> Expect(Terminal& t, char family) {
  Frame f;
  if (!t.ReadData(&f, kAnswerMs)) {
    printf("sem resposta do servidor\n");
    return std::nullopt;
  }
  sim::Answer a = sim::DecodeAnswer(f.data, family);
  printf("resposta: %s\n", sim::DescribeAnswer(a).c_str());
  return a;
}

// Runs one passage; true when the server answered as the protocol says.
bool RunPassage(Terminal& t, const PassageArgs& a) {
  switch (a.kind) {
    case Kind::kBadge: {
      const sim::ConsultationOptions& v = a.v;
      t.SendData(sim::BuildV(a.matricula, a.when, v));
      std::optional<sim::Answer> y = Expect(t, a.family);
      if (!y || y->id != 'Y') return false;
      const uint8_t decision = a.decision.value_or(sim::TerminalDecision(*y));
      printf("terminal: decisao %u, coluna %u (%s)\n", decision, a.column,
             decision == 16 && a.column == 0 ? "libera a passagem" : "nao libera");
      if (a.no_w) return true;
      t.SendData(sim::BuildW(decision, a.column, v.exit, a.when, a.zone));
      std::optional<sim::Answer> z = Expect(t, a.family);
      return z && z->id == 'Z';
    }
    case Kind::kIdentify: {
      sim::IdentificationOptions i = a.i;
      i.column = a.column;
      i.zone = a.zone;
      t.SendData(sim::BuildI(a.matricula, a.when, i));
      std::optional<sim::Answer> j = Expect(t, a.family);
      return j && j->id == 'J';
    }
    case Kind::kUpload:
    case Kind::kUploadK: {
      const uint8_t decision = a.decision.value_or(16);
      t.SendData(
          a.kind == Kind::kUpload
              ? sim::BuildO(a.matricula, decision, a.column, a.v.exit, a.when, 0)
              : sim::BuildK(a.matricula, decision, a.column, a.v.exit, a.when, 0, a.consult));
      std::optional<sim::Answer> z = Expect(t, a.family);
      return z && z->id == 'Z';
    }
    case Kind::kNone:
      break;
  }
  return true;
}

// The load of a benchmark; its figures as name=value lines.
int RunLoadMode(const Options& o, bool local_given, int count, double rate, double duration,
                int people, bool idle, int starting) {
  sim::LoadOptions lo;
  lo.idle = idle;
  if (starting > 0) lo.max_starting = starting;
  lo.base = o;
  if (local_given) lo.first_local = o.local;
  lo.terminals = count;
  lo.rate = rate;
  lo.duration_s = duration;
  lo.people = people;
  // A script that measures the server while the terminals are in service waits for this.
  lo.on_ready = [] {
    printf("ready=1\n");
    fflush(stdout);
  };
  sim::LoadResult r = sim::RunLoad(lo);
  printf("terminals=%d\nin_service=%d\nstartup_attempts=%d\nstartup_s=%.2f\n", count, r.in_service,
         r.attempts, r.startup_s);
  printf("starting_at_once=%d\nretry_ms=%d-%d\n", lo.max_starting, lo.retry_ms, lo.retry_ms + 60);
  printf("run_s=%.2f\npassages=%llu\nreleased=%llu\nfailed=%llu\npassages_per_s=%.1f\n", r.run_s,
         static_cast<unsigned long long>(r.passages), static_cast<unsigned long long>(r.released),
         static_cast<unsigned long long>(r.failed),
         r.run_s > 0 ? static_cast<double>(r.passages) / r.run_s : 0.0);
  for (auto* samples : {&r.v_to_y_us, &r.w_to_z_us}) {
    const char* name = samples == &r.v_to_y_us ? "v_to_y" : "w_to_z";
    const uint32_t p50 = sim::Percentile(*samples, 0.50);
    const uint32_t p99 = sim::Percentile(*samples, 0.99);
    const uint32_t p999 = sim::Percentile(*samples, 0.999);
    printf("%s_p50_us=%u\n%s_p99_us=%u\n%s_p999_us=%u\n", name, p50, name, p99, name, p999);
  }
  printf("sim_cpu_s=%.2f\n", r.cpu_s);
  return r.in_service == count && r.failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.local = "127.0.0.5";
  std::vector<std::vector<uint8_t>> sends;
  int wait_s = 0;
  bool wait_given = false;
  int count = 0;
  std::string load;
  bool local_given = false;
  double rate = 0, duration = 30;
  int people = 100000;
  int starting = 0;
  PassageArgs pa;
  sim::ActionArgs aa;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (sim::ActionSwitch(a, &aa)) continue;
    // Switches without a value.
    if (a == "--exit") {
      pa.v.exit = pa.i.exit = true;
      continue;
    }
    if (a == "--pin") {
      pa.v.pin = true;
      continue;
    }
    if (a == "--meal") {
      pa.v.meal = pa.i.meal = true;
      continue;
    }
    if (a == "--templates") {
      pa.v.templates = true;
      continue;
    }
    if (a == "--biometric") {
      pa.v.biometric = true;
      continue;
    }
    if (a == "--consult") {
      pa.consult = true;
      continue;
    }
    if (a == "--no-w") {
      pa.no_w = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    if (a == "--server") {
      o.server = v;
    } else if (a == "--port") {
      o.port = std::atoi(v.c_str());
    } else if (a == "--local") {
      o.local = v;
      local_given = true;
    } else if (a == "--load") {
      if (v != "closed" && v != "open" && v != "idle") return Usage();
      load = v;
    } else if (a == "--starting") {
      starting = std::atoi(v.c_str());
    } else if (a == "--rate") {
      rate = std::atof(v.c_str());
    } else if (a == "--duration") {
      duration = std::atof(v.c_str());
    } else if (a == "--people") {
      people = std::atoi(v.c_str());
    } else if (a == "--type") {
      o.type = static_cast<uint8_t>(std::atoi(v.c_str()));
    } else if (a == "--address") {
      o.address = v;
    } else if (a == "--init") {
      if (v == "right")
        o.init = vonel::sim::InitAnswer::kRight;
      else if (v == "wrong")
        o.init = vonel::sim::InitAnswer::kWrong;
      else if (v == "silent")
        o.init = vonel::sim::InitAnswer::kSilent;
      else
        return Usage();
    } else if (a == "--commands") {
      if (!sim::ParseCommandMode(v, &o.commands)) return Usage();
    } else if (a == "--send") {
      std::vector<uint8_t> data;
      if (!ParseHex(v, &data)) return Usage();
      sends.push_back(data);
    } else if (a == "--wait") {
      wait_s = std::atoi(v.c_str());
      wait_given = true;
    } else if (a == "--count") {
      count = std::atoi(v.c_str());
    } else if (a == "--badge" || a == "--identify" || a == "--upload" || a == "--upload-k") {
      pa.kind = a == "--badge"      ? Kind::kBadge
                : a == "--identify" ? Kind::kIdentify
                : a == "--upload"   ? Kind::kUpload
                                    : Kind::kUploadK;
      pa.matricula = v;
    } else if (a == "--at") {
      if (!sim::Passage::Parse(v, &pa.when)) return Usage();
    } else if (a == "--family") {
      pa.family = v.empty() ? '0' : v[0];
    } else if (a == "--vehicle") {
      pa.v.vehicle = v;
    } else if (a == "--function") {
      pa.v.function_code = static_cast<uint8_t>(std::atoi(v.c_str()));
      pa.i.function_code = *pa.v.function_code;
      pa.i.check_function = true;
    } else if (a == "--decision") {
      pa.decision = static_cast<uint8_t>(std::atoi(v.c_str()));
    } else if (a == "--column") {
      pa.column = static_cast<uint8_t>(std::atoi(v.c_str()));
    } else if (a == "--zone") {
      pa.zone = static_cast<uint8_t>(std::atoi(v.c_str()));
    } else if (a == "--checks") {
      pa.i.checks = static_cast<uint8_t>(std::strtol(v.c_str(), nullptr, 16));
    } else if (a == "--pin-entered") {
      pa.i.pin = v;
    } else if (sim::ActionOption(a, v, &aa)) {
    } else {
      return Usage();
    }
  }

  if (!load.empty()) {
    if (count < 1 || people < 1 || duration <= 0 || (load == "open") != (rate > 0)) return Usage();
    return RunLoadMode(o, local_given, count, load == "open" ? rate : 0, duration, people,
                       load == "idle", starting);
  }
  if (count > 0) {
    vonel::sim::FleetOptions fo;
    fo.base = o;
    fo.count = count;
    fo.first_local = o.local;
    vonel::sim::Fleet fleet(fo);
    auto start = std::chrono::steady_clock::now();
    vonel::sim::FleetResult r = fleet.Start();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("%d de %d terminais em servico em %.2f s (%d tentativas)\n", r.in_service, count, s,
           r.attempts);
    fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(wait_s));
    fleet.Stop();
    return r.in_service == count ? 0 : 1;
  }

  Terminal t(o);
  t.trace = [](const std::string& line) {
    printf("%s\n", line.c_str());
    fflush(stdout);
  };
  // Like a real terminal, reconnect when the server closes the connection before the
  // terminal is in service (the server spaces logons out, and refuses while its database
  // is failing).
  std::string why;
  bool started = false;
  for (int attempt = 1; attempt <= kStartAttempts && !started; ++attempt) {
    started = t.StartUp(10000, &why);
    if (!started && attempt < kStartAttempts) {
      printf("falhou: %s; nova tentativa em %d s\n", why.c_str(), kRetrySeconds);
      fflush(stdout);
      std::this_thread::sleep_for(std::chrono::seconds(kRetrySeconds));
    }
  }
  if (!started) {
    printf("falhou: %s\n", why.c_str());
    return 1;
  }
  for (const auto& data : sends) t.SendData(data);
  bool ok = RunPassage(t, pa);
  if (aa.kind != sim::ActionKind::kNone) {
    aa.decision = pa.decision.value_or(16);
    aa.column = pa.column;
    aa.card.zone = pa.zone;
    aa.exit = pa.v.exit;
    ok = sim::RunAction(t, aa, pa.when) && ok;
  }
  fflush(stdout);
  if ((pa.kind != Kind::kNone || aa.kind != sim::ActionKind::kNone) && !wait_given) {
    return ok ? 0 : 1;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(wait_s);
  auto next_wrong = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int polls = 0;
  while (!t.closed() && (wait_s == 0 || std::chrono::steady_clock::now() < end)) {
    Frame f;
    if (t.ReadFrame(&f, 200)) {
      if (f.type == 9) ++polls;
      if (f.type == 2 && o.init != vonel::sim::InitAnswer::kWrong) {
        printf("%s\n", sim::DescribeCommand(f.data).c_str());
        if (std::optional<sim::Bytes> answer = sim::CommandAnswer(f.data, o.commands)) {
          t.SendData(*answer);
        } else {
          printf("sem resposta (--commands silent)\n");
        }
        fflush(stdout);
      }
    }
    if (o.init == vonel::sim::InitAnswer::kWrong && std::chrono::steady_clock::now() > next_wrong) {
      t.SendData({'!'});
      next_wrong += std::chrono::seconds(1);
    }
  }
  printf("sondagens recebidas: %d\n", polls);
  return ok ? 0 : 1;
}
