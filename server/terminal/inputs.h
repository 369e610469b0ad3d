// The state of a terminal's 24 inputs (F), and the record of the terminal's on-line state.
//
//   SituacaoEntradas  "Qtde. bytes recebidos de alarme = %d"; the 87-character input record
//                     (event_records.h) of the short form ("alarme com 14") or the long
//                     one ("Recebendo Alarme!!", "SIT_ENTRADAS = %s") stored with
//                     sqlentrada_nodar when ALARME is on; then Z            -> EstRepouso
//                     ALARME off, or a date/time error (-1899..-1800): reported to the
//                     event log (215) with the terminal and the message in hex, then Z;
//                     another failure: again; more than 4: the record logged whole,
//                     notice 31 with event 132, warm start
//
// RecordOnlineState is not a state: the terminal thread calls it when the terminal enters
// service (after its initialisation was answered, '1') and when the thread of a terminal
// recorded on line ends ('0').
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void SituacaoEntradas(Terminal& t);

// The on-line-state record ('1' in service, '0' not) stored with sqlentrada_nodar, with the
// database's date and time, up to 5 attempts. Stored, or refused for its date (reported,
// event 215): the terminal's on-line state takes the value (" ONLINE = %d"). Not stored
// after 5 attempts: event 125.
void RecordOnlineState(Terminal& t, char state);

}  // namespace vonel
