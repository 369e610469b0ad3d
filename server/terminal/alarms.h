// Emergencies (E): the terminal reports an emergency input; the server records it as an
// alarm and sends no answer. A state of the terminal's action machine.
//
//   GravaAlarme  the 33-character alarm record (event_records.h) of the message, stored
//                with sqlalarme_nodar_tcp                               -> EstRepouso
//                a failure: again; more than 4: the record logged whole, notice 31 with
//                event 125, warm start
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void GravaAlarme(Terminal& t);

}  // namespace vonel
