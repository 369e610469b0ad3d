#include "service/service_events.h"

#include <utility>

#include "platform/event_sink.h"

namespace vonel::servvonel {

namespace {

// 807 has no text: its report is shown as it is. 702 and 802 are spare entries of the
// table, used here for what the watchdog reports beyond the original events.
constexpr std::pair<uint32_t, const char*> kTable[] = {
    {700, "Programa ServVonel Instalado %1. "},
    {701, "Programa ServVonel Encerrado %1."},
    {702, "%1."},
    {709, "%1."},
    {710, "%1."},
    {711, "%1."},
    {799, "%1."},
    {801, "%1."},
    {802, "%1."},
    {803, "Janela %1."},
    {804, "Janela %1."},
    {805, "Janela %1."},
    {806, "Janela %1."},
};

}  // namespace

std::string EventText(uint32_t id, std::string_view insert) {
  for (const auto& [table_id, text] : kTable) {
    if (table_id != id) continue;
    std::string out(text);
    const size_t at = out.find("%1");
    if (at != std::string::npos) out.replace(at, 2, insert);
    return out;
  }
  return std::string(insert);
}

void ReportEvent(int level, uint32_t id, std::string_view insert) {
  ProcessEventSink().Report(level, id, EventText(id, insert));
}

}  // namespace vonel::servvonel
