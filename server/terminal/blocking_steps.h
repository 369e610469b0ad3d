// The blocking lists of a V request (blocking-list mode, BLOQST = 1): the SAD and TIPO
// fields of the credential, their blocking lists and exceptions, and the list check of a
// person who is not registered. States of the terminal's action machine; each failed
// call is retried on the next pass, and a step that has retried more than 4 times raises
// notice 29 with event 0x82 and the warm start.
//
//   step            call                 result                       next
//   SadCheck        sqlcon_sad_bloq      1 blocked                    SadException
//                                        0, -2                        TipoCheck
//   SadException    sqllst_exc_sad       0 exception                  TipoCheck
//                                        -2                           not registered:
//                                                                     BlockedAnswer, else
//                                                                     ProcessaRegCadastrado
//   TipoCheck       sqlcon_tipo_bloq     1 blocked                    TipoException
//                                        0, -2                        BlockListCheck
//   TipoException   sqllst_exc_tipo      as SadException              BlockListCheck
//   BlockListCheck  sqlcon_lista_negra   not registered: 0 listed,    BlockedAnswer
//                   (not registered)     0 or -2
//                                        registered                   ProcessaRegCadastrado
//   BlockedAnswer   'Y', status1, status2, 0x01, 0x00; the reply is waited for
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void SadCheck(Terminal& t);
void SadException(Terminal& t);
void TipoCheck(Terminal& t);
void TipoException(Terminal& t);
void BlockListCheck(Terminal& t);
void BlockedAnswer(Terminal& t);

}  // namespace vonel
