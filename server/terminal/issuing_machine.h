// The issuing machine: run on every 3-second tick of a terminal, it reports that the
// terminal thread is alive, looks for work to push to the terminal, chooses one kind of
// work in turn, loads the request into the terminal's PendingCommand and posts the
// matching message to the terminal's own thread, which starts the command machine
// (command_machine.h). With nothing to do it polls the terminal on every second tick.
//
//   RecebeComando        "Recebeu Comando": the sign of life (1034, nt) to the process
//                        supervisor; the selection (below); nothing: the poll decision;
//                        work while another command occupies the slot
//                        -> ComandoAnteriorEmAndamento; otherwise, by origin:
//                        date and time ("1190") -> EnviaDataHora, a database command
//                        -> EnviaComando, lists and templates -> EnviaLista
//   EnviaDataHora, EnviaComando, EnviaLista   the senders: slot busy, the message
//                        (1041; 1031; 1042, 1043, 1044, 1045) to the terminal's thread
//   ComandoAnteriorEmAndamento  "Comando anterior em andamento...": command 24 is sent
//                        at once; a template command asks a running template load to
//                        stop; anything else stays pending in the database
//
// Every state ends the tick back at RecebeComando.
//
// The selection (0 nothing, -1 error, 1..6 the origin chosen): the date and time when they
// are due (and the slot is free); otherwise the kinds of work whose scanner list holds the
// terminal (kinds 1 commands, 2 on-line list, 3 off-line list, 4 cleanup list, 5
// templates when CARGADIG is set), one chosen by the rotation rule (NextKind); while the
// slot is busy only a command is looked for (sqlolha_overwrite).
//
// All on the terminal's own thread.
#pragma once

#include <array>
#include <cstdint>

#include "server/terminal/terminal.h"

namespace vonel {

void RecebeComando(Terminal& t);
void EnviaDataHora(Terminal& t);
void EnviaComando(Terminal& t);
void EnviaLista(Terminal& t);
void ComandoAnteriorEmAndamento(Terminal& t);

// The rotation rule over the five kinds, from the kind `last` (1..5) to serve next and the
// mask of kinds with work (bit k-1 for kind k): the only kind when one has work; 0 (none:
// `last` is served again) when `last` still has work; otherwise the first kind with work
// above `last`, wrapping to the lowest.
int NextKind(int last, uint8_t mask);

// The selection: the origin chosen (1..6), 0 nothing, -1 error. A database request
// (kind 1) is delivered into `record`.
int32_t SelectWork(Terminal& t, std::array<char, kPendingCommandSize>* record);

}  // namespace vonel
