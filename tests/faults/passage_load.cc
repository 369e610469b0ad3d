/*
 * Drives a load of badge passages and checks the passage table against it. Start spawns one thread
 * per terminal running Run, which connects a simulated terminal, draws the next badge from the
 * shared atomic counter and completes a V/Y then W/Z exchange, recording the badge and two
 * latencies under mu_. Any failed step counts a failure and drops the terminal, so the next loop
 * connects again. Pause and Resume gate new passages through paused_ and in_hand_, and Stop sets
 * stop_ and joins. CheckPassages groups the table by badge to find duplicates and acknowledged
 * badges with no row.
 */
#include "tests/faults/passage_load.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel::faulttest {

namespace {

using Clock = std::chrono::steady_clock;

uint32_t Micros(Clock::duration d) {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

}  // namespace

std::string Badge(int i) {
  char text[16];
  // "0003" and i zero-padded to eight digits, e.g. i = 42 gives "000300000042": twelve characters
  // and the terminator fit in 16.
  snprintf(text, sizeof text, "0003%08d", i);
  return text;
}

Site PrepareSite(const std::function<void(const std::string&)>& exec, int terminals, int people) {
  // The matricula is built exactly as Badge builds it ('0003' || lpad(i, 8)), so badge i of the
  // load is person i.
  exec(
      "INSERT INTO pessoa (matricula, nome, grupo, grupo_sab, grupo_dom, grupo_fer, senha_cod) "
      "SELECT '0003' || lpad(i::text, 8, '0'), 'Carga ' || i, '001', '001', '001', '001', "
      "aux_senha_cod(lpad(i::text, 6, '0')) FROM generate_series(1, " +
      std::to_string(people) + ") AS i");
  exec(
      "INSERT INTO terminal (end_ip, descricao, tipo, grupo_padrao, familia_digital, planta) "
      "SELECT '127.000.003.' || lpad(i::text, 3, '0'), 'Carga ' || i, '3', '001', '0', '001' "
      "FROM generate_series(1, " +
      std::to_string(terminals) + ") AS i");
  Site site;
  site.people = people;
  for (int i = 1; i <= terminals; ++i) site.terminals.push_back("127.0.3." + std::to_string(i));
  return site;
}

PassageLoad::PassageLoad(LoadOptions options)
    : options_(std::move(options)), next_(options_.first_badge) {}

PassageLoad::~PassageLoad() { Stop(); }

void PassageLoad::Start() {
  for (const std::string& local : options_.terminals) {
    threads_.emplace_back([this, local] { Run(local); });
  }
}

void PassageLoad::Stop() {
  stop_.store(true);
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void PassageLoad::Run(const std::string& local) {
  sim::Options o;
  o.port = options_.port;
  o.local = local;
  std::unique_ptr<sim::Terminal> t;
  const auto failed = [&] {
    std::lock_guard<std::mutex> lock(mu_);
    ++failed_;
    // The badge already drawn is not presented again, since next_ has moved past it.
    t.reset();  // a terminal that got no answer starts again
  };
  while (!stop_.load()) {
    if (!t) {
      t = std::make_unique<sim::Terminal>(o);
      std::string why;
      if (!t->StartUp(5000, &why)) {
        t.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
    }
    // in_hand_ is raised before paused_ is read, so Pause (which sets paused_, then waits for
    // zero) cannot return while a thread is between the check and its exchange: either the thread
    // sees paused_ and backs out, or Pause sees its count.
    in_hand_.fetch_add(1);
    if (paused_.load()) {
      in_hand_.fetch_sub(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    // Lowers in_hand_ when this iteration ends, on each continue as well, so the count covers the
    // whole V..Z exchange.
    struct Done {
      std::atomic<int>& n;
      ~Done() { n.fetch_sub(1); }
    } done{in_hand_};
    // fetch_add hands each badge to one thread only; with first_badge 1 and people 20000, i runs 1
    // .. 20000.
    const int i = next_.fetch_add(1);
    if (i > options_.people) {  // every badge used
      // Undoing the draw keeps next_ at people + 1 when every badge is used, so presented() counts
      // no refused draws.
      next_.fetch_sub(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    const std::string badge = Badge(i);
    const sim::Passage when = sim::Passage::Now();
    sim::Frame f;
    const Clock::time_point v_at = Clock::now();
    // A failed send, no frame within answer_timeout_ms, an empty frame or any reply other than Y
    // counts as failed.
    if (!t->SendData(sim::BuildV(badge, when, {})) ||
        !t->ReadData(&f, options_.answer_timeout_ms) || f.data.empty() || f.data[0] != 'Y') {
      failed();
      continue;
    }
    const Clock::time_point y_at = Clock::now();
    const sim::Answer y = sim::DecodeAnswer(f.data, '0');
    // Taken after decoding, so the W->Z latency leaves out the decode.
    const Clock::time_point w_at = Clock::now();
    // Only a Z after this W makes the badge acknowledged.
    if (!t->SendData(sim::BuildW(sim::TerminalDecision(y), 0, false, when, 0)) ||
        !t->ReadData(&f, options_.answer_timeout_ms) || f.data.empty() || f.data[0] != 'Z') {
      failed();
      continue;
    }
    const Clock::time_point z_at = Clock::now();
    {
      std::lock_guard<std::mutex> lock(mu_);
      acked_.push_back(badge);
      latencies_us_.push_back(Micros(y_at - v_at));
      latencies_us_.push_back(Micros(z_at - w_at));
    }
    if (options_.pause.count() > 0) std::this_thread::sleep_for(options_.pause);
  }
}

void PassageLoad::Pause() {
  // Threads keep their connection while paused; they only skip drawing badges.
  paused_.store(true);
  while (in_hand_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void PassageLoad::Resume() { paused_.store(false); }

int PassageLoad::acked() const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(acked_.size());
}

int PassageLoad::failed() const {
  std::lock_guard<std::mutex> lock(mu_);
  return failed_;
}

// Polls every 20 ms.
bool PassageLoad::WaitAcked(int n, int timeout_ms) const {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (acked() < n) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<std::string> PassageLoad::AckedBadges() const {
  std::lock_guard<std::mutex> lock(mu_);
  return acked_;
}

std::vector<uint32_t> PassageLoad::Latencies() const {
  std::lock_guard<std::mutex> lock(mu_);
  return latencies_us_;
}

std::string PassageCheck::Describe() const {
  std::ostringstream out;
  out << stored << " stored, " << duplicated.size() << " stored twice or more, " << lost.size()
      << " acknowledged but not stored";
  for (const std::string& b : duplicated) out << "\n  twice: " << b;
  for (const std::string& b : lost) out << "\n  lost: " << b;
  return out.str();
}

PassageCheck CheckPassages(const QueryFunction& query, const std::vector<std::string>& acked) {
  std::map<std::string, int> stored;
  // Limited to the load's badges and its padded terminal addresses.
  for (const std::string& row :
       query("SELECT matricula, count(*) FROM passagem WHERE matricula LIKE '0003%' "
             "AND end_ip LIKE '127.000.003.%' GROUP BY matricula")) {
    // Rows come as "matricula|count", as QueryRows joins columns.
    const size_t bar = row.find('|');
    stored[row.substr(0, bar)] = std::stoi(row.substr(bar + 1));
  }
  PassageCheck check;
  // A badge stored twice adds 2 to stored and appears once in duplicated.
  for (const auto& [badge, count] : stored) {
    check.stored += count;
    if (count > 1) check.duplicated.push_back(badge);
  }
  // A passage stored but never acknowledged is not lost; it only raises stored, which is why
  // stored is expected to be at least acked.
  for (const std::string& badge : acked) {
    if (stored.count(badge) == 0) check.lost.push_back(badge);
  }
  return check;
}

std::string DescribeLatencies(std::vector<uint32_t> samples_us) {
  if (samples_us.empty()) return "no samples";
  std::sort(samples_us.begin(), samples_us.end());
  // Index floor(f * size), clamped to the last; e.g. the honest test's 300 samples give p50 at
  // index 150 and p99 at index 297.
  const auto at = [&](double f) {
    return samples_us[std::min(samples_us.size() - 1, static_cast<size_t>(f * samples_us.size()))];
  };
  char text[160];
  snprintf(text, sizeof text, "%zu samples: p50 %.1f ms, p99 %.1f ms, max %.1f ms",
           samples_us.size(), at(0.50) / 1000.0, at(0.99) / 1000.0, samples_us.back() / 1000.0);
  return text;
}

}  // namespace vonel::faulttest
