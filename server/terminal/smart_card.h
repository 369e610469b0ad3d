// Smart cards: the passages a smart-card terminal uploads with the person's data on the
// card (K of a person the consultation found), and the terminal's reports of the cards it
// updated (L). States of the terminal's action machine.
//
//   RegOffSmart         a released K: a substitute card's holder is consulted instead
//                       (once); the card's passage brought into the person's record
//                       (smart_card_passage.h, "Data passagem %s, data controle %s" ...);
//                       nothing changed                                -> GravaRegOff
//                       else                                           -> AtualizaSmartcard
//   RegOffSmartForcado  a K whose byte 19 asked for the consultation although the code is
//                       not released: the status of a newer passage    -> as RegOffSmart
//   AtualizaSmartcard   "Atualiza Smartcard": sqlat_dados_smart with the 60-character
//                       summary, RegisHA's date-times, the card's interval and the flags:
//                       0 or -1                                        -> GravaRegOff
//                       other: again a second later; more than 4: the passage is stored
//                       and answered, then notice 35 (203) and the warm start
//   RelatorioSmart      an L: the 53-character report stored with sqlins_expireatusmart
//                       (the card's update expired), sqlsm_atualizado with the free count
//                       (PENDNOVA on) or sqlins_limpatusmart; 0: Z     -> EstRepouso
//                       else again; the fifth attempt due: logged whole, notice 31 (132),
//                       warm start
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void RegOffSmart(Terminal& t);
void RegOffSmartForcado(Terminal& t);
void AtualizaSmartcard(Terminal& t);
void RelatorioSmart(Terminal& t);

}  // namespace vonel
