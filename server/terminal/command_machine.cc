#include "server/terminal/command_machine.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "server/log/operator_log.h"
#include "server/protocol/answer_notice.h"
#include "server/protocol/command_catalogue.h"
#include "server/protocol/conversions.h"
#include "server/protocol/message_command_answers.h"
#include "server/protocol/message_commands.h"
#include "server/protocol/notice_record.h"
#include "server/protocol/version_check.h"
#include "server/terminal/terminal_codes.h"

namespace vonel {

namespace {

// Attempts of the recorders before they give up.
constexpr uint8_t kNoticeAttempts = 5;          // EnvRespNovell
constexpr uint8_t kAnswerAttempts = 2;          // GravaRespComando, the list recorders
constexpr uint8_t kSingleAttempt = 1;           // the reload, the counts, the deletion
constexpr uint8_t kForcedUpdateAttempts = 200;  // while the database answers -1
constexpr uint8_t kWriteBackAttempts = 5;       // GravaEstrutComando
constexpr uint8_t kFileCloseLimit = 12;         // FechamentoArquivos
// Waits for an answer with the right code after one with another code.
constexpr uint8_t kAnswerWaits = 5;
// Tries of the date-and-time lookup.
constexpr uint8_t kDateTimeTries = 5;

constexpr int32_t kDateTimeCommand = 19;
constexpr int32_t kTemplateLoadCommand = 38;
constexpr int32_t kVersionCommand = 64;
constexpr uint8_t kDateTimeCode = 'A';

// The date of a forced update that carries none.
constexpr char kNoDate[] = "010101000000";

std::span<const char, kPendingCommandSize> Request(const Terminal& t) { return t.pending; }

std::span<const uint8_t> Answer(const Terminal& t) {
  return {t.tr.command, static_cast<size_t>(std::max<int32_t>(t.tr.command_length, 0))};
}

void SetNoticeText(Terminal& t, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(kNoticeTextLength));
  std::memset(t.tr.command_notice_text, ' ', kNoticeTextLength);
  std::memcpy(t.tr.command_notice_text, text.data(), n);
  t.tr.command_notice_text[kNoticeTextLength] = '\0';
}

// The rest value of the notice text, which a command that records no answer writes.
void RestNoticeText(Terminal& t) { SetNoticeText(t, std::string(kNoticeTextLength, '5')); }

std::string CommandNotice(Terminal& t, char kind) {
  return BuildNotice(t.end_ip(), t.tr.command_number, kind, t.tr.command_notice_text);
}

// A command that is not sent: recorded by the bookkeeping machine with `status`.
void NotSent(Terminal& t, char status) {
  t.pending[0] = status;
  t.tr.retry1 = 0;
  t.command.Stop();
  t.bookkeeping.Start(EnvRespNovell);
}

// Hands the built command to the exchange: status '6', 30 s to leave, then the answer.
void Send(Terminal& t, int32_t length, uint8_t code) {
  t.tr.command_length = length;
  t.tr.expected_code = code;
  t.pending[0] = '6';
  SendPayload(t, Side::kComando, kCommandSendSeconds, RecebeDadosComando);
}

// The command ends without a record of the request: the machine rests, the slot is free
// and the link is given back to actions ("Aguarda...").
void EndQuietly(Terminal& t) {
  t.command.Start(EstRepousoComando);
  t.command_slot.store(kCommandSlotFree);
  t.bookkeeping_retry = 0;
  t.bookkeeping.Start(Aguarda);
}

// A recorder wrote the outcome.
void Recorded(Terminal& t) {
  t.tr.retry1 = 0;
  t.last_error = 0;
  t.command.Start(EstRepousoComando);
  t.bookkeeping.Start(AtRepouso);
}

// A recorder gave up: event 0x7C and the warm start (with the last error when asked).
void RecordGivenUp(Terminal& t, bool with_error) {
  t.tr.retry1 = 0;
  t.event_code.store(event_code::kCommandRecord);
  if (with_error) {
    t.WarmStartValue(t.last_error);
  } else {
    t.WarmStart();
  }
}

// One attempt of a recorder with `attempts` attempts: false when it has given up.
bool MayTry(Terminal& t, uint8_t attempts, bool with_error = false) {
  if (t.tr.retry1 < attempts) return true;
  RecordGivenUp(t, with_error);
  return false;
}

void Failed(Terminal& t, int32_t r) {
  ++t.tr.retry1;
  t.last_error = r;
}

// The version a terminal answering command 64 is expected to run: the last 6 characters
// of the file that the request's parameter text names, in the server's folder. A name
// that is not a plain file name there is not opened.
Version ExpectedVersion(Terminal& t) {
  Version v{};
  const std::string name = PendingCommandParameter(Request(t));
  if (PlainFileName(name)) {
    FirmwareVersion(name, v.data());
  } else if (!name.empty()) {
    t.Log("Arquivo de versao recusado (so um nome na pasta do servidor): %s", name.c_str());
  }
  t.Log("versao_apl.v1 = %d, v2 = %d, v3 = %d", v[0], v[1], v[2]);
  return v;
}

// The list a list command carries: 0 off-line, 1 on-line, 2 cleanup.
int ListOf(Terminal& t) {
  switch (t.command_origin) {
    case kOriginPendingOnline:
      return 1;
    case kOriginPendingOffline:
      return 0;
    default:
      return 2;
  }
}

// Records a list's outcome: true when written.
bool RecordList(Terminal& t, int list, unsigned load, uint32_t free, uint32_t free_aux) {
  const int32_t r = t.db().atu_lista(list, std::to_string(load), free, t.end_ip(), free_aux);
  if (r != 0) Failed(t, r);
  return r == 0;
}

// A list recorder wrote the outcome: the command ends and the slot is free.
void ListRecorded(Terminal& t) {
  t.tr.retry1 = 0;
  t.last_error = 0;
  EndQuietly(t);
}

// A list recorder gave up: the event and the last error go to the event log, the command
// ends and the slot is free.
void ListGivenUp(Terminal& t, uint8_t code) {
  t.tr.retry1 = 0;
  t.event_code.store(code);
  t.LogTerminalEventValue(kLevelError, t.last_error);
  EndQuietly(t);
}

}  // namespace

// ---- Starts of the issued commands ------------------------------------------------------------

void EstInicioComando(Terminal& t) {
  t.Log("EstInicioComando");
  TransactionRecord& tr = t.tr;
  const int32_t number = PendingCommandNumber(Request(t));
  tr.command_number = static_cast<uint8_t>(number);
  t.transfer_busy = true;
  tr.retry1 = 0;
  // Every command is given its own waits for an answer with the right code.
  tr.retry2 = 0;
  RestNoticeText(t);
  const CommandEntry* row = CommandCatalogue::Find(number);
  if (row != nullptr && row->kind == CommandKind::kNotSent) {
    NotSent(t, '6');
    return;
  }
  if (CommandCatalogue::RefusedFromDatabase(number)) {
    NotSent(t, '7');
    return;
  }
  switch (row->kind) {
    case CommandKind::kDateTime:
      t.command.state = MontaDataHora;
      break;
    case CommandKind::kPlainCollection:
    case CommandKind::kBlockTransfer:
    case CommandKind::kTemplateLoad:
    case CommandKind::kTemplateDelete:
    case CommandKind::kSmartUpdate:
      // Multi-frame transfers: their builders enter here when they exist.
      t.command.state = RecusaTransferencia;
      break;
    default:
      t.command.state = MontaComando;
      break;
  }
}

void EstInicioComandoDataHora(Terminal& t) {
  t.Log("EstInicioComando");
  TransactionRecord& tr = t.tr;
  tr.command_number = static_cast<uint8_t>(PendingCommandNumber(Request(t)));
  t.transfer_busy = true;
  tr.retry1 = 0;
  tr.retry2 = 0;
  RestNoticeText(t);
  t.command.state = MontaDataHora;
}

void EstInicioComandoListas(Terminal& t) {
  t.Log("EstInicioComando");
  TransactionRecord& tr = t.tr;
  tr.command_number = static_cast<uint8_t>(PendingCommandNumber(Request(t)));
  t.transfer_busy = true;
  tr.retry1 = 0;
  tr.retry2 = 0;
  tr.online_reload = false;
  RestNoticeText(t);
  // The list loads (selector '0' off-line, '1' on-line, '2' cleanup) enter their
  // builders here when they exist. Until then nothing is sent: the lists read stay
  // pending in the database and are read again later.
  t.Log("Carga de listas nao disponivel: lista %c mantida pendente, nt = %d", t.pending[3], t.nt());
  EndQuietly(t);
}

void CargaDigitaisAutomatica(Terminal& t) {
  t.Log("EstInicioComando");
  TransactionRecord& tr = t.tr;
  tr.command_number = kTemplateLoadCommand;
  t.transfer_busy = true;
  tr.retry1 = 0;
  tr.retry2 = 0;
  RestNoticeText(t);
  // The automatic template load enters its builder here when it exists.
  t.Log("Carga automatica de digitais nao disponivel: mantida pendente, nt = %d", t.nt());
  EndQuietly(t);
}

// ---- Builders ---------------------------------------------------------------------------------

void MontaComando(Terminal& t) {
  t.Log("MontaComando");
  TransactionRecord& tr = t.tr;
  const int32_t number = PendingCommandNumber(Request(t));
  tr.command_number = static_cast<uint8_t>(number);
  const CommandEntry* row = CommandCatalogue::Find(number);
  const std::string parameter = PendingCommandParameter(Request(t));
  const int32_t n = row ? BuildCatalogueCommand(number, parameter, tr.command) : kMessageNotBuilt;
  if (n <= 0) {
    t.Log("Comando %02d recusado: parametro invalido \"%s\", nt = %d", static_cast<int>(number),
          parameter.c_str(), t.nt());
    NotSent(t, '7');
    return;
  }
  if (row->kind == CommandKind::kForcedUpdate) {
    std::memcpy(tr.forced_update_parameter, tr.command + 2, sizeof tr.forced_update_parameter);
  }
  Send(t, n, row->code);
}

void MontaDataHora(Terminal& t) {
  t.Log("MontaDataHora");
  TransactionRecord& tr = t.tr;
  if (tr.retry1 >= kDateTimeTries) {
    if (t.command_origin == kOriginDateTime) {
      tr.retry1 = 0;
      EndQuietly(t);
    } else {
      NotSent(t, '7');
    }
    return;
  }
  std::string local_time;
  const int32_t r = t.db().ver_fusohor(t.end_ip(), &local_time);
  if (r < 0) {
    ++tr.retry1;
    return;
  }
  const int32_t n = BuildDateTimeCommand(local_time, tr.command);
  if (n < 0) {
    t.Log("Data e hora invalidas do banco para o terminal: \"%.25s\", nt = %d", local_time.c_str(),
          t.nt());
    ++tr.retry1;
    return;
  }
  tr.retry2 = 1;
  Send(t, n, kDateTimeCode);
}

void RecusaTransferencia(Terminal& t) {
  t.Log("Comando %02d recusado: transferencia nao disponivel, nt = %d",
        static_cast<int>(t.tr.command_number), t.nt());
  NotSent(t, '7');
}

// ---- The answer -------------------------------------------------------------------------------

void RecebeDadosComando(Terminal& t) {
  t.Log("RecebeDadosComando");
  ExpectReply(t, Side::kComando, kCommandAnswerSeconds, ReportComando);
}

void ReportComando(Terminal& t) {
  t.Log("ReportComando");
  TransactionRecord& tr = t.tr;
  switch (t.command_origin) {
    case kOriginDateTime:  // the periodic date and time: nothing to check or record
      tr.retry1 = 0;
      EndQuietly(t);
      return;
    case kOriginPendingOnline:
    case kOriginPendingOffline:
      tr.retry1 = 0;
      t.command.state = GravaRespPendencia;
      return;
    case kOriginCleanup:
      tr.retry1 = 0;
      t.command.state = GravaRespLimpeza;
      return;
    default:
      break;
  }
  const std::span<const uint8_t> answer = Answer(t);
  if (IsNotImplemented(answer)) {
    tr.retry1 = 0;
    if (t.command_origin == kOriginDatabase) {
      SetNoticeText(t, NotImplementedText());
      t.pending[0] = '7';
      t.command.state = GravaRespComando;
    } else {
      // The automatic template load: its transfer learns here that the terminal failed it.
      EndQuietly(t);
    }
    return;
  }
  if (AnswersCommand(answer, tr.expected_code)) {
    tr.retry1 = 0;
    const Version expected = tr.expected_code == 'c' && tr.command_number == kVersionCommand
                                 ? ExpectedVersion(t)
                                 : Version{};
    const AnswerNotice notice = NoticeOfAnswer(tr.command_number, answer, expected);
    SetNoticeText(t, notice.text);
    switch (notice.recorder) {
      case AnswerRecorder::kReload:
        t.command.state = GravaRespComandoAplLPOn;
        break;
      case AnswerRecorder::kPendingCounts:
        t.command.state = GravaRespComandoQtdPend;
        break;
      case AnswerRecorder::kPendingDeletion:
        t.command.state = GravaRespExclusaoPend;
        break;
      case AnswerRecorder::kForcedUpdate:
        t.command.state = GravaRespAtualizacaoForcada;
        break;
      case AnswerRecorder::kTemplateLoad:
        t.Log("Recebeu resposta de carga de TEMPLATE !!!!!!!!!!!!!!!!!!");
        // The template sequencing decides here whether the next template follows.
        if (t.command_origin == kOriginTemplates) {
          EndQuietly(t);
        } else {
          t.command.state = GravaRespComando;
        }
        break;
      case AnswerRecorder::kTemplateDeletion:  // the template transfer records the list
      case AnswerRecorder::kCommand:
        t.command.state = GravaRespComando;
        break;
    }
    return;
  }
  // Not an answer to this command: it is waited for again, a few times.
  if (tr.retry2 < kAnswerWaits) {
    ++tr.retry2;
    t.command.state = RecebeDadosComando;
    return;
  }
  t.pending[0] = '7';
  SetNoticeText(t, std::string(kNoticeTextLength, ' '));
  tr.retry1 = 0;
  t.command.state = GravaRespComando;
}

// ---- Recorders --------------------------------------------------------------------------------

char RecordStatus(Terminal& t) {
  char& status = t.pending[0];
  char kind = kNoticeKindFailed;
  // A record tried again after a failed write finds the status it mapped already.
  if (status == '6' || status == '0') {
    status = '0';
    kind = kNoticeKindExecuted;
  } else if (status == '7') {
    status = '3';
  }
  t.Log(" >status Comando :%02X", static_cast<unsigned char>(status));
  t.Log(" >status Aviso   :%02X", static_cast<unsigned char>(kind));
  return kind;
}

void GravaRespComando(Terminal& t) {
  t.Log("GravaRespComando");
  TransactionRecord& tr = t.tr;
  if (!MayTry(t, kAnswerAttempts, true)) return;
  const std::string notice = CommandNotice(t, RecordStatus(t));
  const bool reload = tr.online_reload;
  const bool templates = t.settings().cargadig != 0;
  int32_t r;
  if (tr.command_number == kDateTimeCommand && t.command_origin == kOriginDatabase &&
      (reload || templates)) {
    const int type = (reload ? 1 : 0) | (templates ? 2 : 0);
    r = t.db().sqlatu_geral2(t.end_ip(), notice, std::to_string(type), kNoDate);
    if (r == 0) {
      tr.online_reload = false;
    } else if (r != -1) {
      t.last_error = r;
      RecordGivenUp(t, true);
      return;
    }
  } else {
    r = t.db().avisa_cpbb_novell(notice);
  }
  if (r != 0) {
    Failed(t, r);
    return;
  }
  RestNoticeText(t);
  Recorded(t);
}

void GravaRespComandoAplLPOn(Terminal& t) {
  t.Log("GravaRespComandoAplLPOn");
  if (!MayTry(t, kSingleAttempt)) return;
  const std::string notice = CommandNotice(t, RecordStatus(t));
  // Bit 1: the terminal's templates are loaded again after the reload.
  const uint32_t flags = t.settings().cargadig != 0 ? 2 : 0;
  const int32_t r = t.db().olha_o_alarme_recarga(t.end_ip(), notice, kNoDate, flags);
  if (r != 0) {
    Failed(t, r);
    return;
  }
  t.tr.online_reload = false;
  Recorded(t);
}

void GravaRespComandoQtdPend(Terminal& t) {
  t.Log("GravaRespComandoQtdPend");
  if (!MayTry(t, kSingleAttempt)) return;
  const std::string notice = CommandNotice(t, RecordStatus(t));
  const uint8_t* a = t.tr.command;
  const int32_t r = t.db().sqlatu_pendon002_onoff(notice, Word(a + 2), t.end_ip(), Word(a + 4));
  if (r != 0) {
    Failed(t, r);
    return;
  }
  Recorded(t);
}

void GravaRespExclusaoPend(Terminal& t) {
  t.Log("GravaRespExclusaoPend");
  if (!MayTry(t, kSingleAttempt)) return;
  const std::string notice = CommandNotice(t, RecordStatus(t));
  constexpr char kDeletionLoad[] = "4";
  const int32_t r = t.db().sqlatu2_pendon002(notice, kDeletionLoad, 0, t.end_ip());
  if (r != 0) {
    Failed(t, r);
    return;
  }
  Recorded(t);
}

void GravaRespAtualizacaoForcada(Terminal& t) {
  t.Log("GravaRespAtualizacaoForcada");
  TransactionRecord& tr = t.tr;
  if (!MayTry(t, kForcedUpdateAttempts)) return;
  const std::string notice = CommandNotice(t, RecordStatus(t));
  const bool dated = tr.command[1] == 1;
  const std::string type = (dated ? "1" : "0") + BytesToHex(tr.command + 2, 1);
  const std::string date = dated ? BytesToHex(tr.forced_update_parameter, 6) : kNoDate;
  const int32_t r = t.db().atualiz_forcada(t.end_ip(), type, date, notice);
  if (r == 0) {
    Recorded(t);
    return;
  }
  Failed(t, r);
  if (r != -1) RecordGivenUp(t, false);  // only a refusal (-1) is tried again
}

void GravaRespPendencia(Terminal& t) {
  t.Log("GravaRespPendencia");
  TransactionRecord& tr = t.tr;
  const std::span<const uint8_t> answer = Answer(t);
  const bool good = !IsNotImplemented(answer) && AnswersCommand(answer, tr.expected_code);
  if (tr.retry1 >= kAnswerAttempts) {
    ListGivenUp(t, good ? event_code::kListRecord : event_code::kListFailure);
    return;
  }
  bool written;
  if (good) {
    const uint8_t* a = tr.command;
    const int list = tr.command_length > 1 ? a[1] : 0;
    written = RecordList(t, list, tr.command_length > 2 ? a[2] : 0,
                         tr.command_length > 4 ? Word(a + 3) : 0, 0);
  } else {
    const int list = t.pending[3] - '0';
    written = RecordList(t, list, 1, 0, 0);
  }
  if (written) ListRecorded(t);
}

void GravaRespLimpeza(Terminal& t) {
  t.Log("GravaRespLimpeza");
  TransactionRecord& tr = t.tr;
  if (tr.retry1 >= kAnswerAttempts) {
    ListGivenUp(t, event_code::kListRecord);
    return;
  }
  constexpr int kCleanupList = 2;
  const std::span<const uint8_t> answer = Answer(t);
  bool written;
  if (!IsNotImplemented(answer) && AnswersCommand(answer, tr.expected_code)) {
    const uint8_t* a = tr.command;
    const int32_t n = tr.command_length;
    written = RecordList(t, kCleanupList, n > 2 ? a[2] : 0, n > 4 ? Word(a + 3) : 0,
                         n > 6 ? Word(a + 5) : 0);
  } else {
    written = RecordList(t, kCleanupList, 2, 0, 1);
  }
  if (written) ListRecorded(t);
}

void TimeoutListas(Terminal& t) {
  t.Log("TimeoutListas");
  StopExpecting(t, Side::kComando);
  RecordList(t, ListOf(t), 3, 1, 1);
  t.tr.retry1 = 0;
  EndQuietly(t);
}

// ---- Failure and rest -------------------------------------------------------------------------

void AbortaComando(Terminal& t) {
  t.Log("AbortaComando...");
  StopExpecting(t, Side::kComando);
  t.pending[0] = '7';
  t.tr.retry1 = 0;
  if (t.tr.command_number == kTemplateLoadCommand) {
    t.log().Event(kLevelInfo, kEventDbError, "abortou comando nt = " + std::to_string(t.nt()));
    std::string text(1, static_cast<char>(t.tr.expected_code));
    text += "010" + t.template_identifier;
    SetNoticeText(t, text);
  }
  t.command.Stop();
  t.bookkeeping.Start(EnvRespNovell);
}

void EstRepousoComando(Terminal& t) {
  t.Log("EstRepousoComando");
  StopExpecting(t, Side::kComando);
  t.command.Stop();
}

// ---- Bookkeeping machine ----------------------------------------------------------------------

void EnvRespNovell(Terminal& t) {
  t.Log("EnvRespNovell");
  TransactionRecord& tr = t.tr;
  if (!MayTry(t, kNoticeAttempts)) return;
  const int32_t r = t.db().avisa_cpbb_novell(CommandNotice(t, RecordStatus(t)));
  if (r != 0) {
    Failed(t, r);
    return;
  }
  RestNoticeText(t);
  tr.retry1 = 0;
  t.last_error = 0;
  if (t.init_pending) {
    // The terminal never answered its initialisation: it is not left in service half
    // started, it is disconnected and starts again when it reconnects.
    t.init_pending = false;
    t.event_code.store(event_code::kNoReply);
    t.WarmStart();
    return;
  }
  t.command.Start(EstRepousoComando);
  t.bookkeeping.Start(AtRepouso);
}

void AtRepouso(Terminal& t) {
  t.Log("AtRepouso");
  if (t.command_slot.load() == kCommandSlotBusy) {
    t.bookkeeping_retry = 0;
    t.bookkeeping.state = GravaEstrutComando;
    return;
  }
  t.command.Stop();
  t.bookkeeping.Stop();
  t.command_slot.store(kCommandSlotFree);
}

void GravaEstrutComando(Terminal& t) {
  t.Log("GravaEstrutComando");
  if (t.command_origin != kOriginDatabase) {
    // Only a request taken from the database is written back to it: the date and time
    // and the lists have no record there.
    t.bookkeeping.state = FechamentoArquivos;
    return;
  }
  if (t.bookkeeping_retry < kWriteBackAttempts) {
    t.Log("status cpnb = %c", t.pending[0]);
    const int32_t r =
        t.db().grava_cp_novell(t.end_ip(), std::string_view(t.pending.data(), t.pending.size()));
    if (r >= 0) {
      t.bookkeeping_retry = 0;
      t.bookkeeping.state = FechamentoArquivos;
    } else {
      ++t.bookkeeping_retry;
      t.last_error = r;
    }
    return;
  }
  if (t.transfer_file >= 0) {
    t.CloseTransferFile();
    t.Log("Fechou Arquivo");
  }
  t.event_code.store(event_code::kWriteBack);
  t.LogTerminalEventValue(kLevelError, t.last_error);
  t.bookkeeping_retry = 0;
  t.command_slot.store(kCommandSlotFree);
  t.bookkeeping.state = Aguarda;
}

void FechamentoArquivos(Terminal& t) {
  t.Log("FechamentoArquivos");
  if (t.bookkeeping_retry > kFileCloseLimit) {
    t.event_code.store(event_code::kFileClose);
    t.WarmStart();
    return;
  }
  if (!t.CloseTransferFile()) {
    t.Log("nao fechei arquivo em indice nt = %d", t.nt());
    ++t.bookkeeping_retry;
    return;
  }
  t.bookkeeping_retry = 0;
  t.bookkeeping.state = LiberaEstruturaComandos;
}

void LiberaEstruturaComandos(Terminal& t) {
  t.Log("LiberaEstruturaComandos");
  t.command_slot.store(kCommandSlotFree);
  t.bookkeeping_retry = 0;
  t.bookkeeping.state = Aguarda;
}

void Aguarda(Terminal& t) {
  t.Log("Aguarda...");
  t.command.Stop();
  t.bookkeeping.Stop();
  t.transfer_busy = false;
}

void FinalizaComando(Terminal& t) {
  if (t.command_slot.load() != kCommandSlotBusy) return;
  t.Log("FINALIZA Comando...");
  if (t.command_origin == kOriginDatabase) {
    t.db().avisa_cpbb_novell(BuildNotice(t.end_ip(), t.tr.command_number, kNoticeKindFailed,
                                         std::string(kNoticeTextLength, '5')));
    t.pending[0] = '3';
    t.Log("status cpnb = %c", t.pending[0]);
    t.db().grava_cp_novell(t.end_ip(), std::string_view(t.pending.data(), t.pending.size()));
    if (t.transfer_file >= 0) {
      t.CloseTransferFile();
      t.Log("Fechou Arquivo");
    }
  }
  t.command.Stop();
  t.bookkeeping.Stop();
  t.command_slot.store(kCommandSlotFree);
}

}  // namespace vonel
