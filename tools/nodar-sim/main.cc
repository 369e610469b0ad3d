// nodar-sim: a simulated terminal (or a crowd of them) for trying a server by hand.
//
//   nodar-sim [--server 127.0.0.1] [--port 1365] [--local 127.0.0.5] [--type 1|10]
//             [--address 127.000.000.005] [--init right|wrong|silent]
//             [--send <hex>]... [--wait <seconds>] [--count <n>]
//
// One terminal: connects from --local, registers, answers the initialisation, sends each
// --send payload as a data frame, then prints what it receives (polls included) until the
// server closes or --wait seconds pass (0, the default, waits for the close). With
// --init wrong it answers "!" to the initialisation, and again every second.
// --count n: starts n terminals from --local upwards, reports how many reached service,
// keeps them connected for --wait seconds and closes them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/nodar-sim/nodar_sim.h"

using vonel::sim::Frame;
using vonel::sim::Options;
using vonel::sim::Terminal;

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
          "               [--wait S] [--count N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.local = "127.0.0.5";
  std::vector<std::vector<uint8_t>> sends;
  int wait_s = 0;
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    if (a == "--server") {
      o.server = v;
    } else if (a == "--port") {
      o.port = std::atoi(v.c_str());
    } else if (a == "--local") {
      o.local = v;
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
    } else if (a == "--send") {
      std::vector<uint8_t> data;
      if (!ParseHex(v, &data)) return Usage();
      sends.push_back(data);
    } else if (a == "--wait") {
      wait_s = std::atoi(v.c_str());
    } else if (a == "--count") {
      count = std::atoi(v.c_str());
    } else {
      return Usage();
    }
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
  std::string why;
  if (!t.StartUp(10000, &why)) {
    printf("falhou: %s\n", why.c_str());
    return 1;
  }
  for (const auto& data : sends) t.SendData(data);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(wait_s);
  auto next_wrong = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!t.closed() && (wait_s == 0 || std::chrono::steady_clock::now() < end)) {
    Frame f;
    t.ReadFrame(&f, 200);
    if (o.init == vonel::sim::InitAnswer::kWrong && std::chrono::steady_clock::now() > next_wrong) {
      t.SendData({'!'});
      next_wrong += std::chrono::seconds(1);
    }
  }
  return 0;
}
