// The server's table of event texts: each event id has a text in which "%1" stands for
// the text that the caller reports. The system log receives the finished text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vonel {

// The table's text for `id` (with "%1" and without the line end), or nullptr.
const char* EventMessageTemplate(uint32_t id);

// The finished text of event `id`: the table text with "%1" replaced by `insert`. An id
// that the table lacks gives `insert` itself.
std::string FormatEventText(uint32_t id, std::string_view insert);

}  // namespace vonel
