/*
 * Maps event ids to message templates by scanning a constant table of id-text pairs, and builds a
 * finished text by putting the caller's insert where the template's first "%1" stands.
 * FormatEventText relies on EventMessageTemplate and falls back to the insert alone when the id
 * has no entry.
 */
#include "server/log/event_messages.h"

#include <utility>

namespace vonel {

namespace {

// Ids are not contiguous: an id between entries, such as 119, has no text. Several ids share the
// template "%1 .", which passes the caller's text through with " ." after it.
constexpr std::pair<uint32_t, const char*> kTable[] = {
    {100, "Programa Vonel Instalado %1. "},
    {101, "Programa Vonel Encerrado %1."},
    {102, "Erro em Processo de Supervisao."},
    {103, "Atingiu maximo de conexoes."},
    {104, "Erro em identificacao de sessao."},
    {105, "Erro na leitura do arquivo de parametros."},
    {106, "Erro no Registro de classe."},
    {107, "Erro na criacao da janela."},
    {108, "Leu arquivo de parametros PARAM.TXT"},
    {109, "Preparando leitura de PARAM.TXT"},
    {110, "ACABOU DE LER PARAM.TXT"},
    {111, "Erro em Conexao Principal"},
    {112, "Erro em Processo de Criacao Mutex."},
    {113, "Terminal %1 Inicio de Conexao."},
    {114, "Erro em Processo de Supervisao Status coletores."},
    {115, "Erro em Processo de Mensagem Servico Vonel."},
    {116, "Erro em Processo de Comando DataHora."},
    {117, "Erro em Processo de Coletor Digitais."},
    {118, "Não encontrou user.cfg."},
    {123, "Terminal %1 Numero de erros na tentativa de gravar aviso (CP_BN) atingiu maximo."},
    {124, "Terminal %1 Numero de erros na tentativa de gravar resposta a comando atingiu maximo."},
    {125, "Terminal %1 Numero de erros na tentativa de gravar alarme (TABALARME) atingiu maximo."},
    {126, "Terminal %1 Numero de erros na tentativa de gravar resposta lista pendencia online."},
    {128, "Terminal %1 Numero de tentativas de consultar Tabela atingiu maximo."},
    {129, "Terminal %1 Numero de tentativas de consular Lista Branca atingiu maximo."},
    {131, "Terminal %1 Numero de erros na tentativa de gravar Log atingiu maximo."},
    {132, "Terminal %1 Numero de erros na tentativa de gravar registro OFF atingiu maximo."},
    {135, "Terminal %1 Numero de erros na tentativa de atualizar tabela atingiu maximo."},
    {136, "Terminal %1 Numero de erros na tentativa de atualizar tabela OFF atingiu maximo."},
    {142, "Terminal %1 Numero de tentativas de gravar Espelho de Comandos atingiu maximo."},
    {144, "Terminal %1 Numero de tentativas de fechar Arquivos atingiu maximo."},
    {151, "Terminal %1 Numero de erros na tentativa de gravar LOG de Beneficios atingiu maximo."},
    {153,
     "Terminal %1 Numero de erros na tentativa de gravar registro OFF de beneficios atingiu "
     "maximo."},
    {154,
     "Terminal %1 Numero de erros na tentativa de atualizar tabela de Beneficios atingiu "
     "maximo."},
    {155,
     "Terminal %1 Numero de erros na tentativa de atualizar tabela OFF de Beneficios atingiu "
     "maximo."},
    {158,
     "Terminal %1 Numero de erros na tentativa de consultar tabela de Beneficios atingiu "
     "maximo."},
    {160, "Terminal %1 Esperando Inicio da Base de Dados."},
    {164, "Terminal %1 Nao conseguiu conexao com a Base de Dados."},
    {165, "Terminal %1 Fim de Conexao do terminal."},
    {166, "Recebeu CLOSE do Terminal %1."},
    {170, "Terminal %1 Processo do terminal reabilitado para receber mensagens."},
    {171, "Terminal %1 Ocorreu timeout na comunicacao com o NODAR."},
    {172, "Terminal %1 Falha na comunicacao com o NODAR."},
    {173,
     "Terminal %1 Numero de tentativas de receber resposta para inicializacao atingiu o "
     "maximo."},
    {180, "Terminal %1 Numero de erros na tentativa de cadastrar digitais atingiu maximo."},
    {190, "%1 ."},
    {191, "%1 ."},
    {199,
     "Terminal %1 Numero de erros na tentativa de desbloqueio de reg.lockado ou verificacao de "
     "comandos atingiu o maximo."},
    {203, "Terminal %1 Numero de erros na tentativa de liberar registro."},
    {204, "Terminal %1 Numero de erros na tentativa atualiza pendon001."},
    {209, "%1 ."},
    {210, "%1 ."},
    {211, "%1 ."},
    {215, "%1 ."},
    {216, "%1 ."},
};

}  // namespace

const char* EventMessageTemplate(uint32_t id) {
  // The scan starts from the first entry on every call and returns nullptr after the last one
  // without a match.
  for (const auto& [key, text] : kTable) {
    if (key == id) return text;
  }
  return nullptr;
}

std::string FormatEventText(uint32_t id, std::string_view insert) {
  const char* tmpl = EventMessageTemplate(id);
  // Unknown id: e.g. 119 with insert "x" returns "x".
  if (tmpl == nullptr) return std::string(insert);
  std::string_view t(tmpl);
  std::string out;
  size_t pos = t.find("%1");
  // A template without "%1" is returned whole and the insert is dropped: id 102 gives its own text
  // whatever is passed.
  if (pos == std::string_view::npos) return std::string(t);
  out.append(t.substr(0, pos));
  // An empty insert just closes the gap, so id 191 with "" gives " .".
  out.append(insert);
  out.append(t.substr(pos + 2));
  return out;
}

}  // namespace vonel
