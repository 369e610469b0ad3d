// The action machine: the terminal's actions (badge presentations, off-line records,
// alarms ...) and the consultation exchange that answers them.
//
//   state          what it does now
//   EstInicioAcao  entry for a new action (set by the terminal thread on message 1030)
//   DadoRec        entry for a reply in the consultation channel (message 1032)
//   EstRepouso     rest: clears action running and consultation active
//
// The decoding, the access decision and the exchange states come with the consultation
// machines; until then an action is dropped and the machine rests.
#pragma once

namespace vonel {

void EstInicioAcao(int nt);
void DadoRec(int nt);
void EstRepouso(int nt);

}  // namespace vonel
