/*
 * Checks EventText against the exact texts the system log receives, one case per event id, with
 * each insert filled into its table text in place of "%1".
 */
#include "service/service_events.h"

#include <gtest/gtest.h>

namespace vonel::servvonel {
namespace {

// The finished texts that reach the system log, byte for byte.
TEST(ServiceEventsTest, TableTextsFilledWithTheReport) {
  struct Case {
    uint32_t id;
    const char* insert;
    const char* text;
  };
  // 710 uses the plain "%1." entry, so only a period follows the insert's own three dots; 807 has
  // no table entry, so its insert comes back unchanged.
  const Case cases[] = {
      {700, "# Programa Iniciado # - Versão 02.04.00 - 26/07/2007",
       "Programa ServVonel Instalado # Programa Iniciado # - Versão 02.04.00 - 26/07/2007. "},
      {701, "# Fim do Programa # - Versão 02.04.00 - 26/07/2007",
       "Programa ServVonel Encerrado # Fim do Programa # - Versão 02.04.00 - 26/07/2007."},
      {710, "Reiniciando o programa...", "Reiniciando o programa...."},
      {711, "Programa encerrou. Código de saída: 00000000",
       "Programa encerrou. Código de saída: 00000000."},
      {806, "Não recebeu mensagem do Vonel. Vai finalizar Vonel",
       "Janela Não recebeu mensagem do Vonel. Vai finalizar Vonel."},
      {807, "Erro 3  em TerminateProcess", "Erro 3  em TerminateProcess"},
  };
  for (const Case& c : cases) EXPECT_EQ(EventText(c.id, c.insert), c.text) << c.id;
}

}  // namespace
}  // namespace vonel::servvonel
