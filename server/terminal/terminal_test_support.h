// A terminal in this process with a fake link and a fake database: its machines run on
// the test's thread, its timers on a manual clock, so that an exchange, a time-out or a
// retry is tested in milliseconds.
//
//   MachineHarness h;
//   h.Start();                            // attached and initialised
//   h.Receive(V(...));                    // a frame as the main thread would route it
//   EXPECT_EQ(h.link.sent.back()[0], 'Y');
//   h.Advance(60000);                     // the reply's time-out
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "server/access/decision_test_support.h"
#include "server/link/frame_format.h"
#include "server/link/link_messages.h"
#include "server/log/log_capture.h"
#include "server/terminal/terminal.h"

namespace vonel::test {

using Bytes = std::vector<uint8_t>;

// A TerminalLink whose whole state is public fields: the test fills the per-channel frame queues
// and reads back what the terminal sent, polled, closed or ticked, with no socket behind it.
class FakeLink final : public TerminalLink {
 public:
  std::string end_ip = "127.000.000.011";
  uint8_t type = 1;  // the registration's frame type
  uint8_t link[2] = {0, 0};
  bool in_service = false;
  // One queue per channel, indexed by int(Channel); Arrive pushes to the back and TakeFrame pops
  // from the front, so frames come out in the order they arrived.
  std::deque<Bytes> queued[3];
  std::vector<Bytes> sent;  // every payload handed to Send, in order
  // TakeSent reads and clears this, so each frame sent is reported to only one poll.
  bool sent_flag = false;   // a frame went out since the last poll (set by Send)
  // Returned by Send; the payload is recorded in `sent` even when this is false, so a test can see
  // what a failed send carried.
  bool send_ok = true;
  int polls = 0;
  // Close increments this and clears `connected`, which StillConnected then reports.
  int closes = 0;
  bool connected = true;
  // Set by StartTick and cleared by StopTick; Begin starts the tick and Finish stops it.
  bool tick = false;

  std::string EndIp() const override { return end_ip; }
  uint8_t TerminalType() const override { return type; }
  // The action channel has no flag of its own: it always reads 0 and writes to it are dropped.
  uint8_t LinkFlag(Channel c) const override { return c == Channel::kAcao ? 0 : link[int(c)]; }
  void SetLinkFlag(Channel c, uint8_t v) override {
    if (c != Channel::kAcao) link[int(c)] = v;
  }
  bool InService() const override { return in_service; }
  void SetInService(bool on) override { in_service = on; }
  // On an empty queue this returns false and leaves *out untouched.
  bool TakeFrame(Channel c, std::vector<uint8_t>* out) override {
    auto& q = queued[int(c)];
    if (q.empty()) return false;
    *out = q.front();
    q.pop_front();
    return true;
  }
  size_t PendingFrames(Channel c) const override { return queued[int(c)].size(); }
  // Returns how many frames were discarded, 0 when the queue was already empty.
  size_t DropFrames(Channel c) override {
    const size_t n = queued[int(c)].size();
    queued[int(c)].clear();
    return n;
  }
  // The channel is ignored, so frames sent on any channel land in the one `sent` list in call
  // order.
  bool Send(Channel, std::span<const uint8_t> payload) override {
    sent.emplace_back(payload.begin(), payload.end());
    sent_flag = true;
    return send_ok;
  }
  void SendPoll() override { ++polls; }
  bool TakeSent() override {
    const bool was = sent_flag;
    sent_flag = false;
    return was;
  }
  void Close() override {
    ++closes;
    connected = false;
  }
  bool StillConnected() const override { return connected; }
  void StartTick() override { tick = true; }
  void StopTick() override { tick = false; }
  // Always reports one registered terminal, whatever the test does.
  int RegisteredCount() const override { return 1; }

  // The payloads sent that start with `id`.
  int SentCount(uint8_t id) const {
    int n = 0;
    // Empty payloads are never counted; for example, after sending {'.'}, {'Y'} and {'.'},
    // SentCount('.') gives 2.
    for (const Bytes& b : sent) n += !b.empty() && b[0] == id;
    return n;
  }
};

// A TerminalDb in which each call returns a configured result, mostly taken from a queue of
// results (front first, then a default), and appends what it would have written only when that
// result means success.
class FakeDb final : public TerminalDb {
 public:
  // Reported by ErrorCount; Admit refuses the thread while this is 2 or more, unless 100 refusals
  // have already been counted.
  uint32_t errors = 0;
  // Returned by Attach: a value below 1 makes the terminal's Attach fail, and otherwise it is
  // logged as the session id, so 7 gives " SID = 7".
  int32_t attach_result = 7;
  int attaches = 0;
  int detaches = 0;
  // Copied out by every cons_terminal call, which always returns 1.
  TerminalInfo terminal;  // what the terminal lookup gives (type '3', group 001 ...)
  int32_t notice_result = 0;
  // avisa_cpbb_novell takes the next of these, then notice_result once they run out; a notice is
  // recorded only when the result is 0.
  std::deque<int32_t> notice_results;  // the next results, then notice_result
  std::vector<std::string> notices;    // written
  // Default 0 once empty; unlike most queues here, a write-back is recorded for any result >= 0,
  // not just 0.
  std::deque<int32_t> write_back_results;
  std::vector<std::string> write_backs;  // the command requests written back
  // The person: found (1) with these records, -2 not found.
  int32_t person_result = 1;
  Person person;
  std::deque<int32_t> update_results;  // sqlat_tab_acesso_intj2, then 0
  // Appended on every attempt, failed ones included, so a test can check how far apart the retries
  // fell on the manual clock.
  std::vector<int64_t> update_times;   // the clock of each attempt
  std::vector<std::string> updates;    // the record summaries written
  std::vector<std::string> passages;   // the blocks stored
  // On 0, the block is stored without its first character, so a block must be at least one
  // character long or substr throws std::out_of_range.
  int32_t store_result = 0;
  // Set by MachineHarness; while it is null, every update time is recorded as 0.
  Clock* clock = nullptr;
  FakeLookups fake_lookups;
  AccessLookups access_lookups;

  // The lookups are taken from fake_lookups here, after that member has been constructed.
  FakeDb() {
    terminal.terminal_type = '3';
    std::memcpy(terminal.default_group, "001", 3);
    std::memcpy(terminal.plant, "001", 3);
    access_lookups = fake_lookups.Lookups();
  }

  uint32_t ErrorCount() override { return errors; }
  void ResetErrorCount() override { errors = 0; }
  // Always grants a gate, so the terminal's Attach never takes its "Conexao nao liberada" path;
  // the release does nothing.
  int LogonGateAcquire() override { return 1; }
  void LogonGateRelease(int) override {}
  int32_t Attach() override {
    ++attaches;
    return attach_result;
  }
  bool Detach() override {
    ++detaches;
    return true;
  }
  int32_t cons_terminal(std::string_view, std::string_view, TerminalInfo* info) override {
    *info = terminal;
    return 1;
  }
  int32_t avisa_cpbb_novell(std::string_view notice) override {
    const int32_t r = Next(notice_results, notice_result);
    if (r == 0) notices.emplace_back(notice);
    return r;
  }
  // Always writes the same seven bytes and succeeds, so any time the terminal takes from the
  // database is fixed.
  int32_t get_dh(uint8_t bcd[7]) override {
    const uint8_t now[7] = {0x04, 0x06, 0x24, 0x10, 0x00, 0x00, 0x00};
    std::memcpy(bcd, now, 7);
    return 0;
  }
  // Always -1, with nothing written.
  int32_t ler_info_bloq(std::string_view, std::string*) override { return -1; }
  int32_t grava_cp_novell(std::string_view, std::string_view registro) override {
    const int32_t r = Next(write_back_results);
    if (r >= 0) write_backs.emplace_back(registro);
    return r;
  }
  int32_t cons_tab_acesso(const AccessQuery&, AccessRecord* record, Regisnovo* regisnovo,
                          RegisHA* regisha) override {
    if (person_result > 0) {
      *record = person.access;
      *regisnovo = person.regisnovo;
      *regisha = person.regisha;
    }
    return person_result;
  }
  // The next five calls give fixed answers: the list and exception lookups always return -2, and
  // the two blocking checks always return 0.
  int32_t cons_lista_branca(std::string_view, std::string*) override { return -2; }
  int32_t cons_sad_bloq(std::string_view, std::string_view) override { return 0; }
  int32_t cons_sad_excecoes(std::string_view) override { return -2; }
  int32_t cons_tipo_bloq(std::string_view, std::string_view) override { return 0; }
  int32_t cons_tipo_excecoes(std::string_view) override { return -2; }
  int32_t at_tab_acesso_intj(std::string_view registro, std::string_view,
                             std::string_view) override {
    update_times.push_back(clock ? clock->NowMs() : 0);
    int32_t r = 0;
    if (!update_results.empty()) {
      r = update_results.front();
      update_results.pop_front();
    }
    if (r == 0) updates.emplace_back(registro);
    return r;
  }
  int32_t at_tab_datahora(std::string_view) override { return 0; }
  // Every call is logged as "matricula data_ref tipo", whatever credlog_result is.
  int32_t at_credlog(std::string_view matricula, std::string_view data_ref, int32_t tipo) override {
    credit_logs.push_back(std::string(matricula) + " " + std::string(data_ref) + " " +
                          std::to_string(tipo));
    return credlog_result;
  }
  int32_t grava_bloco_col(int, std::string_view block) override {
    if (store_result == 0) passages.emplace_back(block.substr(1));
    return store_result;
  }
  const AccessLookups& lookups() override { return access_lookups; }

  // ---- Credits, terminal events, pending identifications, smart cards, messages -----------
  // Each call is recorded; a queue of results gives the next ones, then 0 (success).
  std::vector<std::string> credit_logs;  // "matrícula cDataRef nTipo"
  int32_t credlog_result = 0;
  // Any non-zero result fills in the list and index; with 0 both are left untouched.
  int32_t benefit_list_result = 1;
  std::string benefit_list = "Beneficio";
  std::string benefit_index = "24";
  // cons_tab_acesso_benef returns the next of these, then 1; for any result >= 1, and also for -3,
  // it fills in `credits` and a position of 25 spaces.
  std::deque<int32_t> benefit_results;  // sqlcons_benef2, then 1
  std::string credits = "01";
  std::deque<int32_t> spend_results;   // sqlat_tab_benef2
  std::vector<std::string> spends;     // the credit copies written
  std::deque<int32_t> debtor_results;  // sqlbloco_col_dev_tcp
  std::vector<std::string> debtors;    // the debtor records stored
  std::deque<int32_t> benefit_store_results;
  std::vector<std::string> benefit_passages;
  std::deque<int32_t> access2_results;  // sqlat_tab_acesso2
  std::vector<std::string> access2_updates;
  std::deque<int32_t> alarm_results;
  std::vector<std::string> alarms;
  std::deque<int32_t> input_results;
  std::vector<std::string> inputs;
  int32_t pending_result = 0;  // sqller_atupendon2
  PendingIdentification pending;
  std::vector<std::string> pending_lookups;  // "id serial"
  std::deque<int32_t> pending_answer_results;
  std::vector<std::string> pending_answers;  // "resp serial livre datacod evento"
  std::deque<int32_t> load_results;
  std::vector<std::string> loads;  // "carga livre"
  std::deque<int32_t> smart_report_results;
  std::vector<std::string> smart_reports;  // "kind record livre"
  std::deque<int32_t> smart_update_results;
  std::vector<std::string> smart_updates;  // "registro faixa tipo"
  std::deque<int32_t> message_results;     // sqlproc_matmens, then 1
  std::string message = "RETIRAR CRACHA NA PORTARIA      ";
  std::vector<std::string> message_queries;

  // Pops and returns the front result, or `otherwise` once the queue is empty; for example, a
  // queue {-54, 0} with otherwise 0 gives -54, 0, 0, 0 and so on.
  static int32_t Next(std::deque<int32_t>& results, int32_t otherwise = 0) {
    if (results.empty()) return otherwise;
    const int32_t r = results.front();
    results.pop_front();
    return r;
  }

  int32_t lista_beneficio(std::string_view, std::string* lista, std::string* indice) override {
    if (benefit_list_result != 0) {
      *lista = benefit_list;
      *indice = benefit_index;
    }
    return benefit_list_result;
  }
  int32_t cons_tab_acesso_benef(std::string_view, std::string_view, std::string* creditos,
                                std::string* posic) override {
    const int32_t r = Next(benefit_results, 1);
    if (r >= 1 || r == -3) {
      *creditos = credits;
      *posic = std::string(25, ' ');
    }
    return r;
  }
  int32_t at_tab_acesso_benef(std::string_view, std::string_view registro,
                              std::string_view) override {
    const int32_t r = Next(spend_results);
    if (r == 0) spends.emplace_back(registro);
    return r;
  }
  int32_t grava_off_auto_benef(std::string_view reg, int32_t) override {
    const int32_t r = Next(benefit_store_results);
    if (r == 0) benefit_passages.emplace_back(reg);
    return r;
  }
  int32_t grava_devedor(std::string_view reg) override {
    const int32_t r = Next(debtor_results);
    if (r == 0) debtors.emplace_back(reg);
    return r;
  }
  int32_t at_tab_acesso(std::string_view registro, std::string_view) override {
    const int32_t r = Next(access2_results);
    if (r == 0) access2_updates.emplace_back(registro);
    return r;
  }
  int32_t ins_alarme_nodar(std::string_view pt_alm) override {
    const int32_t r = Next(alarm_results);
    if (r == 0) alarms.emplace_back(pt_alm);
    return r;
  }
  int32_t ins_sit_entradas(std::string_view pt_ent) override {
    const int32_t r = Next(input_results);
    if (r == 0) inputs.emplace_back(pt_ent);
    return r;
  }
  // Each lookup is logged as "id serial" whatever the result; `pending` is copied out only when
  // pending_result is above 0.
  int32_t sqller_atupendon2(std::string_view id, std::string_view serial, std::string_view,
                            PendingIdentification* out) override {
    pending_lookups.push_back(std::string(id) + " " + std::string(serial));
    if (pending_result > 0) *out = pending;
    return pending_result;
  }
  int32_t sqlatu_atupendon(const PendingUpdateAnswer& a) override {
    const int32_t r = Next(pending_answer_results);
    if (r == 0) {
      pending_answers.push_back(std::string(a.resp) + " " + std::string(a.n_serial) + " " +
                                std::to_string(a.livre) + " " + std::string(a.data_cod) + " " +
                                std::string(a.evento));
    }
    return r;
  }
  int32_t atu_pendon002(std::string_view carga, uint32_t livre, std::string_view) override {
    const int32_t r = Next(load_results);
    if (r == 0) loads.push_back(std::string(carga) + " " + std::to_string(livre));
    return r;
  }
  // The store kind is logged as a single letter: E for expired, A for updated, L for anything
  // else.
  int32_t grava_limpatu(SmartStore store, std::string_view reg, uint32_t livre) override {
    const int32_t r = Next(smart_report_results);
    if (r == 0) {
      const char* kind = store == SmartStore::kExpired   ? "E"
                         : store == SmartStore::kUpdated ? "A"
                                                         : "L";
      smart_reports.push_back(std::string(kind) + " " + std::string(reg) + " " +
                              std::to_string(livre));
    }
    return r;
  }
  int32_t at_cont_smartc(std::string_view registro, std::string_view, int32_t faixa,
                         int32_t tipo) override {
    const int32_t r = Next(smart_update_results);
    if (r == 0) {
      smart_updates.push_back(std::string(registro) + " " + std::to_string(faixa) + " " +
                              std::to_string(tipo));
    }
    return r;
  }
  // ---- Commands and pending work ----------------------------------------------------------
  // The scanner's mask; each database call is named in `calls`, in order; results come
  // from the queues, then the default (nothing pending: 1; overwrite: 0).
  uint8_t mask = 0;
  std::vector<std::string> calls;
  // Pairs of (result, name); once the queue is empty olha_o_alarme returns 1, and a name is
  // written out only with result 0.
  std::deque<std::pair<int32_t, std::string>> alarm_requests;      // olha_o_alarme
  // Once the queue is empty olha_overwrite returns 0; a name is written out only with result 1,
  // and every comdig is kept in overwrite_flags.
  std::deque<std::pair<int32_t, std::string>> overwrite_requests;  // olha_overwrite
  std::vector<uint32_t> overwrite_flags;
  // A single queue shared by the four list queries, consumed in the order the terminal calls them;
  // once empty they return 1.
  std::deque<int32_t> list_results;  // olha_pend_on, _off, list_limp, list_digital
  std::deque<int32_t> fusohor_results;
  // Written out whenever ver_fusohor's result is >= 0, which includes the default of 0.
  std::string fusohor = "04/06/2024 10:05:5903";
  std::deque<int32_t> record_results;  // the outcome recorders
  std::vector<std::string> records;    // "call: arguments" of each recorded outcome

  uint8_t PendingMask(std::string_view, int32_t cargadig) override {
    return cargadig != 0 ? mask : mask & 0x0F;
  }
  int32_t olha_o_alarme(std::string* nome, std::string*) override {
    calls.push_back("olha_o_alarme");
    if (alarm_requests.empty()) return 1;
    const auto [r, record] = alarm_requests.front();
    alarm_requests.pop_front();
    if (r == 0) *nome = record;
    return r;
  }
  int32_t olha_overwrite(std::string* nome, uint32_t comdig, std::string*) override {
    calls.push_back("olha_overwrite");
    overwrite_flags.push_back(comdig);
    if (overwrite_requests.empty()) return 0;
    const auto [r, record] = overwrite_requests.front();
    overwrite_requests.pop_front();
    if (r == 1) *nome = record;
    return r;
  }
  // Logs the query name in `calls`, and on 0 sets the count to 1 so the terminal sees one pending
  // item.
  int32_t ListQuery(const char* name, PendingLists* out) {
    calls.push_back(name);
    const int32_t r = Next(list_results, 1);
    if (r == 0) out->count = 1;
    return r;
  }
  int32_t olha_pend_on(std::string_view, PendingLists* out) override {
    return ListQuery("olha_pend_on", out);
  }
  int32_t olha_pend_off(std::string_view, PendingLists* out) override {
    return ListQuery("olha_pend_off", out);
  }
  int32_t olha_list_limp(std::string_view, PendingLists* out) override {
    return ListQuery("olha_list_limp", out);
  }
  int32_t olha_list_digital(std::string_view, PendingLists* out) override {
    return ListQuery("olha_list_digital", out);
  }
  int32_t ver_fusohor(std::string_view, std::string* data) override {
    calls.push_back("ver_fusohor");
    const int32_t r = Next(fusohor_results);
    if (r >= 0) *data = fusohor;
    return r;
  }
  // The outcome recorders below all share record_results, so a test queues their results in the
  // order the terminal calls them.
  int32_t Record(std::string text) {
    const int32_t r = Next(record_results);
    if (r == 0) records.push_back(std::move(text));
    return r;
  }
  int32_t sqlatu_geral2(std::string_view, std::string_view aviso, std::string_view tipo,
                        std::string_view data_af) override {
    // Only the notice text after its first 15 characters is kept, so each recorder needs a notice
    // at least that long or substr throws std::out_of_range.
    return Record("geral2: " + std::string(aviso.substr(15)) + " " + std::string(tipo) + " " +
                  std::string(data_af));
  }
  int32_t olha_o_alarme_recarga(std::string_view, std::string_view aviso, std::string_view data_af,
                                uint32_t flags) override {
    return Record("recarga: " + std::string(aviso.substr(15)) + " " + std::string(data_af) + " " +
                  std::to_string(flags));
  }
  int32_t atualiz_forcada(std::string_view, std::string_view tipo, std::string_view data_af,
                          std::string_view aviso) override {
    return Record("forcada: " + std::string(aviso.substr(15)) + " " + std::string(tipo) + " " +
                  std::string(data_af));
  }
  int32_t sqlatu_pendon002_onoff(std::string_view aviso, uint32_t livre, std::string_view,
                                 uint32_t livre_off) override {
    return Record("onoff: " + std::string(aviso.substr(15)) + " " + std::to_string(livre) + " " +
                  std::to_string(livre_off));
  }
  int32_t sqlatu2_pendon002(std::string_view aviso, std::string_view carga, uint32_t livre,
                            std::string_view) override {
    return Record("pendon2: " + std::string(aviso.substr(15)) + " " + std::string(carga) + " " +
                  std::to_string(livre));
  }
  int32_t atu_lista(int list, std::string_view carga, uint32_t livre, std::string_view,
                    uint32_t livre_aux) override {
    return Record("lista: " + std::to_string(list) + " " + std::string(carga) + " " +
                  std::to_string(livre) + " " + std::to_string(livre_aux));
  }

  // Every query is logged; the message is written out only when the result is 1, which is also the
  // default, so with nothing queued every person gets it.
  int32_t proc_mat_mens(std::string_view matricula, std::string* mensagem) override {
    message_queries.emplace_back(matricula);
    const int32_t r = Next(message_results, 1);
    if (r == 1) *mensagem = message;
    return r;
  }
};

// One terminal with the fakes, on a manual clock.
struct MachineHarness {
  // Shared by the message queue, db.clock and the terminal's services; it moves only through
  // Advance, so no timer fires unless the test asks for it.
  ManualClock clock;
  FakeLink link;
  FakeDb db;
  LogCapture log;
  BlockingState blocking;
  // Counts refused threads, as TerminalTable's logon_attempts does; here it belongs to this
  // harness alone.
  std::atomic<int32_t> logon_attempts{0};
  // Incremented by the services' alive callback, so a test can count the signs of life sent.
  int alive = 0;
  // Built on the manual clock so that the queue's timers follow Advance.
  std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>(clock);
  std::unique_ptr<Terminal> terminal;

  // Wires the fakes into TerminalServices; the settings default to value-initialised
  // TerminalSettings.
  explicit MachineHarness(TerminalSettings settings = {}) {
    db.clock = &clock;
    TerminalServices s;
    s.settings = settings;
    s.link = &link;
    s.db = &db;
    s.log = &log;
    s.blocking = &blocking;
    s.logon_attempts = &logon_attempts;
    s.alive = [this](int) { ++alive; };
    s.clock = &clock;
    // Slot 0, which is why Start expects the "nt= 0" line in the log.
    terminal = std::make_unique<Terminal>(0, s);
  }

  Terminal& t() { return *terminal; }

  // Attached to the database and initialised: the terminal answered the "." command.
  void Start() {
    // With the default FakeDb (no errors, gate granted, attach 7), Begin admits and attaches the
    // terminal and posts its start message.
    ASSERT_TRUE(terminal->Begin(queue));
    // Running the start message is what sends the "." command that the next line checks for.
    Pump();
    ASSERT_EQ(link.SentCount('.'), 1);
    Receive({'.'});
    ASSERT_TRUE(log.Has("fim ok de inicializacao nt= 0, total nodars = 1")) << Lines();
    // Sends, the sent flag and the log are cleared so that a test's expectations see only its own
    // traffic.
    link.sent.clear();
    link.sent_flag = false;
    log.Clear();
  }

  // A frame from the terminal, queued on its channel and announced to the thread the way
  // the main thread does it; then the thread runs what it can.
  void Arrive(const Bytes& payload) {
    // A payload of no other class goes to the command channel as a command answer.
    uint32_t message = kMsgCommandAnswer;
    Channel channel = Channel::kComando;
    // An empty payload is classified as if its first byte were 0.
    switch (frame::ClassOf(payload.empty() ? 0 : payload[0])) {
      case frame::PayloadClass::kAction:
        channel = Channel::kAcao;
        message = kMsgAction;
        break;
      case frame::PayloadClass::kReply:
        channel = Channel::kConsulta;
        message = kMsgConsultaData;
        break;
      case frame::PayloadClass::kCommandAnswer:
        break;
    }
    // The frame is queued before the message is posted, because the thread takes the frame from
    // the link when the message arrives.
    link.queued[int(channel)].push_back(payload);
    queue->Post(message);
  }
  void Receive(const Bytes& payload) {
    Arrive(payload);
    Pump();
  }
  void Pump() { terminal->Pump(); }
  // Moves the clock first, so that the timers due by the new time run in the pump.
  void Advance(int64_t ms) {
    clock.Advance(ms);
    Pump();
  }
  // All captured log lines, one per line, for use as an assertion's failure message.
  std::string Lines() const {
    std::string all;
    for (const std::string& l : log.lines()) all += l + "\n";
    return all;
  }
};

// Requests and replies of the person 000100000001 (the Person above) on 04/06/24 at 10:00.
inline Bytes V() {
  // Arrive routes each of these helpers by the first byte alone; the rest is fixed.
  return {'V', 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x03, 0x10, 0x00, 0x04, 0x06, 0x24};
}
// W: released (decision 16, column 0: access code 1), entry at zone `zone`.
inline Bytes W(uint8_t zone = 3) {
  return {'W', 0x10, 0x10, 0x00, 0x04, 0x06, 0x24, zone, 0x00, 0x42};
}
// O: an uploaded entry at 17:`minute` on 05/06/24 with decision `code` in column 0 (17:
// refused at the terminal, access code 15: stored without consultation).
inline Bytes O(uint8_t code = 17, uint8_t minute = 0x30) {
  // The minute goes at index 8 and the decision code at index 12.
  return {'O',    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x17,
          minute, 0x05, 0x06, 0x24, code, 0x00, 0x42};
}
// F: the 24 inputs, the short form, on 04/06/24 at 10:00:00.
inline Bytes F() { return {'F', 0, 0, 0, 0, 0, 0, 0x04, 0x06, 0x24, 0x10, 0, 0, 0}; }

}  // namespace vonel::test
