// Every decoder of a terminal's payload on any data: the actions (V, I, K, O, E, F, L, 7,
// T, G, 8, y), the replies (W, H, the repeat request), the answers to commands and the
// notice recorded of them (with the version check), and the personal-code mask of the
// dumps. Byte 0 of the input picks the template family and the
// command number the decoders that need one take; the rest is the payload. A decoder that
// reads outside the payload, or fails otherwise than by its result codes, is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "server/protocol/answer_notice.h"
#include "server/protocol/message_command_answers.h"
#include "server/protocol/message_passages.h"
#include "server/protocol/message_queries.h"
#include "server/protocol/message_replies.h"
#include "server/protocol/message_reports.h"
#include "server/protocol/personal_code_bytes.h"

namespace {

// A decoder's result is one of its codes, never anything else.
void CheckResult(int32_t r) {
  FUZZ_CHECK(r == vonel::kMessageOk || r == vonel::kMessageTooShort ||
             r == vonel::kMessageWrongIdentifier);
}

bool IsHex(const std::string& text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char family = static_cast<char>('0' + data[0] % 10);
  const int32_t command = data[0];
  const std::span<const uint8_t> payload(data + 1, size - 1);

  vonel::ConsultationRequest v;
  const int32_t rv = vonel::DecodeConsultation(payload, &v);
  CheckResult(rv);
  if (rv == vonel::kMessageOk) FUZZ_CHECK(v.matricula.size() == 12 && IsHex(v.matricula));
  vonel::IdentificationRequest i;
  CheckResult(vonel::DecodeIdentification(payload, &i));
  vonel::OfflineTransaction k;
  CheckResult(vonel::DecodeOfflineTransaction(payload, &k));
  vonel::OfflineRecord o;
  CheckResult(vonel::DecodeOfflineRecord(payload, &o));

  vonel::CardPendingRequest g;
  CheckResult(vonel::DecodeCardPendingRequest(payload, &g));
  vonel::MessageRequest m8;
  CheckResult(vonel::DecodeMessageRequest(payload, &m8));
  vonel::TemplateRequest y;
  CheckResult(vonel::DecodeTemplateRequest(payload, &y));

  vonel::PassageResult w;
  CheckResult(vonel::DecodePassageResult(payload, &w));
  vonel::PendingResult h;
  CheckResult(vonel::DecodePendingResult(payload, &h));
  CheckResult(vonel::DecodeRepeatRequest(payload));

  vonel::Emergency e;
  CheckResult(vonel::DecodeEmergency(payload, &e));
  vonel::InputStates f;
  const int32_t rf = vonel::DecodeInputStates(payload, &f);
  CheckResult(rf);
  if (rf == vonel::kMessageOk) FUZZ_CHECK(f.states.size() == 3 || f.states.size() == 9);
  vonel::CardUpdateReport l;
  CheckResult(vonel::DecodeCardUpdateReport(payload, &l));
  vonel::PendingCounts c7;
  CheckResult(vonel::DecodePendingCounts(payload, &c7));
  vonel::Enrolment t;
  const int32_t rt = vonel::DecodeEnrolment(payload, family, &t);
  CheckResult(rt);
  if (rt == vonel::kMessageOk) FUZZ_CHECK(t.templ.size() == vonel::EnrolmentTemplateSize(family));

  vonel::AnswersCommand(payload, data[0]);
  vonel::IsNotImplemented(payload);
  const std::span<const uint8_t> rest = vonel::AnswerData(payload);
  FUZZ_CHECK(rest.size() <= payload.size());
  vonel::ResultAnswer ra;
  CheckResult(vonel::DecodeResultAnswer(payload, &ra));
  vonel::CountAnswer ca;
  CheckResult(vonel::DecodeCountAnswer(payload, command, &ca));
  vonel::ForcedUpdateAnswer fu;
  CheckResult(vonel::DecodeForcedUpdateAnswer(payload, &fu));
  vonel::VersionAnswer va;
  const int32_t rva = vonel::DecodeVersionAnswer(payload, &va);
  CheckResult(rva);
  const vonel::Version expected = {data[0], static_cast<uint8_t>(data[0] >> 4), 0};
  if (rva == vonel::kMessageOk) {
    const int32_t check = vonel::CheckVersion(va, expected);
    FUZZ_CHECK(check >= 0 && check <= 2);
    FUZZ_CHECK(vonel::VersionNoticeText(va, expected, check).size() == 30);
  }
  const vonel::AnswerNotice notice = vonel::NoticeOfAnswer(command, payload, expected);
  FUZZ_CHECK(notice.text.size() == 30);
  std::vector<std::string> deleted;
  CheckResult(vonel::DecodeDeletedTemplates(payload, &deleted));
  for (const std::string& id : deleted) FUZZ_CHECK(id.size() == 12 && IsHex(id));

  vonel::PersonalCodeBytes(payload, vonel::FrameSide::kFromTerminal);
  vonel::PersonalCodeBytes(payload, vonel::FrameSide::kToTerminal);
  return 0;
}
