// Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/) from the simulated
// terminal's own messages, so that the fuzzers start from frames and payloads of the
// right shape:
//
//   make_seeds <folder>        e.g. build-fuzz/fuzz/make_seeds fuzz/corpus
//
// Inputs follow each target's layout: frame_reader takes a byte that says how many piece
// sizes follow, the sizes, then the stream; payload takes a byte (template family and
// command number) and the payload; registration takes the registration frame's data;
// planted_crash takes a stream as it stands.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/nodar-sim/actions.h"
#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace {

using vonel::sim::Bytes;
namespace sim = vonel::sim;
namespace fs = std::filesystem;

void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Registration(const std::string& text) {
  Bytes data = Text(text);
  data.push_back(0);
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: make_seeds <pasta do corpus>\n");
    return 2;
  }
  const fs::path root = argv[1];
  sim::Passage when;
  when.year = 2026;
  when.month = 6;
  when.day = 4;
  when.hour = 10;
  when.minute = 30;
  when.weekday = 5;
  const std::string mat = "000100000001";

  // The payloads a terminal sends, each with the byte the payload target takes first.
  struct Seed {
    std::string name;
    uint8_t first;
    Bytes payload;
  };
  sim::ConsultationOptions full;
  full.pin = full.meal = full.biometric = full.templates = true;
  full.function_code = 3;
  full.vehicle = "0A1B2C3D4E5F";
  sim::IdentificationOptions ident;
  ident.checks = 0x1C;
  ident.pin = "000001";
  ident.check_function = true;
  ident.function_code = 2;
  const std::vector<Seed> payloads = {
      {"v", '0', sim::BuildV(mat, when, {})},
      {"v_items", '4', sim::BuildV(mat, when, full)},
      {"w", '0', sim::BuildW(16, 0, false, when, 1)},
      {"i", '0', sim::BuildI(mat, when, ident)},
      {"o", '0', sim::BuildO(mat, 16, 0, false, when, 0)},
      {"k", '0', sim::BuildK(mat, 16, 0, true, when, 0, true)},
      {"k_card", '0', sim::BuildSmartK(mat, 16, 0, false, when, {5, 2, 1, 0, 3})},
      {"e", '0', sim::BuildE(3, 1, when)},
      {"f_short", '0', sim::BuildFShort({1, 2, 3}, {4, 5, 6}, when, 0x11)},
      {"f_long", '0', sim::BuildFLong({1, 2, 3, 4, 5, 6, 7, 8, 9}, {4, 5, 6}, when, 0x11, 7)},
      {"g", '0', sim::BuildG("15061512300000", 77, 1)},
      {"h", '0', sim::BuildH(0, 100, 200)},
      {"l", '0', sim::BuildL("15061512300000", 500, when, 1, 120)},
      {"load_ack", '0', sim::Build7(5, 120)},
      {"message", '0', sim::Build8(mat, true)},
      {"answer_result", '&', Text("&0OK")},
      {"answer_count", 74, Text("m2\x01\x02\x03\x04")},
      {"answer_forced", '{', Bytes{'{', 1, 0}},
      {"answer_version", 64, Cat({Text("c"), Bytes{2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 7, 1}})},
      {"answer_deleted", 'n', Cat({Text("n"), Bytes{0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 2}})},
      {"answer_inputs", 'R', Bytes{'R', 0x81, 0x42, 0x24}},
      {"answer_pending_deleted", '-', Bytes{'-', 1, 2, 3}},
      {"answer_template", 't', Bytes{'t', 0, 1, 0, 0, 0, 7}},
      {"not_implemented", 0, Text("NAO IMPLEMENTADO")},
  };
  for (const Seed& s : payloads) Write(root / "payload", s.name, Cat({Bytes{s.first}, s.payload}));

  // Registrations: right, with blanks, an address too short, a text too long.
  const std::vector<std::pair<std::string, Bytes>> registrations = {
      {"plain", Registration("NODAR1 127.000.000.011")},
      {"short_groups", Registration("NODAR1 10.1.20.5      ")},
      {"bad_address", Registration("NODAR1 10.1.20")},
      {"too_long", Text(std::string(40, 'N'))},
  };
  for (const auto& [name, data] : registrations) Write(root / "registration", name, data);

  // Streams of frames as a terminal sends them: registration, actions, replies, answers;
  // read whole (no sizes) and in pieces.
  const Bytes session = Cat({
      sim::BuildFrame(1, Registration("NODAR1 127.000.000.011")),
      sim::BuildFrame(7, {'.'}),
      sim::BuildFrame(7, sim::BuildV(mat, when, full)),
      sim::BuildFrame(7, sim::BuildW(16, 0, false, when, 1)),
      sim::BuildFrame(7, sim::BuildE(3, 1, when)),
      sim::BuildFrame(9, {}),
  });
  Write(root / "frame_reader", "session_whole", Cat({Bytes{0}, session}));
  Write(root / "frame_reader", "session_pieces", Cat({Bytes{3, 0, 6, 200}, session}));
  Write(root / "frame_reader", "registration10",
        Cat({Bytes{0}, sim::BuildFrame(10, Registration("NODAR1 010.001.020.005"))}));
  // A bad signature and an impossible length in between good frames.
  Bytes bad = sim::BuildFrame(7, {'V'});
  bad[0] = 0xAB;
  Bytes long_header = {0xCC, 0, 0xFF, 0xFF, 7, 0};
  Write(root / "frame_reader", "bad_headers",
        Cat({Bytes{1, 4}, bad, long_header,
             sim::BuildFrame(7, sim::BuildO(mat, 16, 0, false, when, 0))}));
  // The planted fault's target reads the stream as it stands: one data frame to start from.
  Write(root / "planted_crash", "data_frame", sim::BuildFrame(7, sim::BuildV(mat, when, {})));
  std::printf("corpus escrito em %s\n", root.c_str());
  return 0;
}
