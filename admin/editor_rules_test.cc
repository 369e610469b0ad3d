#include "admin/editor_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vonel::keyward {
namespace {

namespace fs = std::filesystem;

class KeywardRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vonel_keyward_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    cfg_ = dir_ + "/user.cfg";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + "/" + name, std::ios::binary | std::ios::trunc) << content;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Start values 0x10, 0x11, ... so that every scramble differs.
  RandomByteSource Counter() {
    return [n = 0x10]() mutable { return static_cast<uint8_t>(n++); };
  }

  std::string dir_, cfg_;
};

TEST_F(KeywardRulesTest, ParameterLookup) {
  EXPECT_FALSE(ReadLoginSetup(dir_).found);  // neither file: the tool ends

  Write("SSVRPAR.txt", "SERVER=sqlhost:1433\r\nDATABASE=Acesso\r\n");
  LoginSetup s = ReadLoginSetup(dir_);
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.kind, ParamFileKind::kSqlServer);
  EXPECT_EQ(s.server, "sqlhost:1433");  // CR LF read like LF
  EXPECT_EQ(s.database, "Acesso");

  // Both files: Param.txt wins; its server value is ACESSO. Keys in any
  // case; the value is everything after the first "=", kept as written.
  Write("PARAM.TXT",
        "SERVER=not-this\r\n"
        "database=orcl\r\n"
        "acesso=postgresql://db.local:5432/acesso?options=-c%20x=y\r\n"
        "ACESSO=second\r\n");
  s = ReadLoginSetup(dir_);
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.kind, ParamFileKind::kOracle);
  EXPECT_EQ(s.database, "orcl");
  EXPECT_EQ(s.server, "postgresql://db.local:5432/acesso?options=-c%20x=y");

  Write("PARAM.TXT", "USUARIO=NODAR\n");  // keys missing: empty values
  s = ReadLoginSetup(dir_);
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.server, "");
  EXPECT_EQ(s.database, "");
}

TEST_F(KeywardRulesTest, ValidationsInOrder) {
  const struct {
    const char *usuario, *senha, *repete, *message;
    EditorField focus;
  } cases[] = {
      {"", "", "", "O Usuário é obrigatório !", EditorField::kUsuario},
      {" \t ", "pw", "pw", "O Usuário é obrigatório !", EditorField::kUsuario},
      {"NODAR", "", "", "A senha é obrigatória !", EditorField::kSenha},
      {"NODAR", "  ", "pw", "A senha é obrigatória !", EditorField::kSenha},
      {"NODAR", "pw", "", "A confirmação da senha é obrigatório !", EditorField::kRepete},
      {"NODAR", "pw", "pW", "As senhas não conferem !", EditorField::kSenha},
      {"NODAR", "pw", "pw2", "As senhas não conferem !", EditorField::kSenha},
      {"NODAR", "pw ", " pw", nullptr, EditorField::kUsuario},  // compared trimmed
      {" NODAR", "pw", "pw", nullptr, EditorField::kUsuario},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.usuario) + "/" + c.senha + "/" + c.repete);
    EditorField focus = EditorField::kUsuario;
    const char* message = ValidateEntry(c.usuario, c.senha, c.repete, &focus);
    if (c.message == nullptr) {
      EXPECT_EQ(message, nullptr);
      continue;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, c.message);
    EXPECT_EQ(focus, c.focus);

    // A failed validation stores nothing.
    CredentialTable table(cfg_, Counter());
    const IncluirOutcome out = table.Incluir(c.usuario, c.senha, c.repete);
    EXPECT_EQ(out.message, c.message);
    EXPECT_FALSE(out.clear_fields);
    EXPECT_TRUE(table.entries().empty());
  }
}

TEST_F(KeywardRulesTest, LoadReplaceAppendAndWriteBack) {
  const std::string original =
      "usr:NODAR\r\nsen:" + Scramble("n1") + "\r\nusr:CAUSU\r\nsen:" + Scramble("c1") + "\r\n";
  Write("user.cfg", original);

  // Closing without a change rewrites the same entries.
  {
    CredentialTable table(cfg_, Counter());
    std::string error, warning;
    ASSERT_EQ(table.Load(&error, &warning), 0);
    EXPECT_EQ(warning, "");
    ASSERT_EQ(table.Save(&error), 0) << error;
    EXPECT_EQ(Read("user.cfg"), original);
  }

  CredentialTable table(cfg_, Counter());
  std::string error, warning;
  ASSERT_EQ(table.Load(&error, &warning), 0);
  // The server's user names have no case: "causu" is CAUSU's entry, replaced
  // in its place and stored as typed.
  IncluirOutcome out = table.Incluir("causu", "c2", "c2");
  EXPECT_EQ(out.message, "Gravado com sucesso");
  EXPECT_TRUE(out.clear_fields);
  EXPECT_EQ(out.focus, EditorField::kUsuario);
  EXPECT_EQ(out.warning, "");
  out = table.Incluir("NOVO", "x1", "x1");
  EXPECT_EQ(out.message, "Gravado com sucesso");
  ASSERT_EQ(table.entries().size(), 3u);
  EXPECT_EQ(table.entries()[0].login, "usr:NODAR");
  EXPECT_EQ(table.entries()[1].login, "usr:causu");
  EXPECT_EQ(table.entries()[2].login, "usr:NOVO");

  // The same password confirmed twice: two different values, both its.
  const std::string first = table.entries()[2].senha;
  table.Incluir("NOVO", "x1", "x1");
  const std::string second = table.entries()[2].senha;
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 4), "sen:");
  EXPECT_EQ(Unscramble(first.substr(4)), "x1");
  EXPECT_EQ(Unscramble(second.substr(4)), "x1");
  EXPECT_EQ(table.entries().size(), 3u);

  ASSERT_EQ(table.Save(&error), 0) << error;
  Accounts a{"NODAR", "-", "CAUSU", "-"};
  ASSERT_EQ(ReadCredentialFile(cfg_, &a), 0);
  EXPECT_EQ(a.main_password, "n1");
  EXPECT_EQ(a.second_password, "c2");
  const std::string text = Read("user.cfg");
  EXPECT_EQ(text.find("usr:NODAR\r\nsen:"), 0u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(KeywardRulesTest, EntriesTheServerCouldNotUseAreStoredWithAWarning) {
  const struct {
    std::string usuario, senha;
  } cases[] = {
      {" NODAR", "pw"},  // the server's reader ends the name at the blank
      {"NODAR X", "pw"},
      {std::string(21, 'N'), "pw"},
      {"NODAR", std::string(21, 'p')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.usuario);
    CredentialTable table(cfg_, Counter());
    const IncluirOutcome out = table.Incluir(c.usuario, c.senha, c.senha);
    EXPECT_EQ(out.message, "Gravado com sucesso");
    EXPECT_NE(out.warning.find("Aviso: "), std::string::npos);
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].login, "usr:" + c.usuario);  // as typed
  }
  CredentialTable table(cfg_, Counter());
  EXPECT_EQ(table.Incluir(std::string(20, 'N'), std::string(20, 'p'), std::string(20, 'p')).warning,
            "");
}

TEST_F(KeywardRulesTest, FileProblems) {
  // Stray lines are dropped and named; the entries around them are kept.
  Write("user.cfg",
        "usr:NODAR\nsen:" + Scramble("n1") + "\n\nlixo\nusr:CAUSU\nsen:" + Scramble("c1") + "\n");
  CredentialTable table(cfg_, Counter());
  std::string error, warning;
  ASSERT_EQ(table.Load(&error, &warning), 0);
  EXPECT_NE(warning.find(" 3 4 "), std::string::npos) << warning;
  EXPECT_EQ(table.entries().size(), 2u);

  // A row that cannot be stored: "Erro: ", the table as it was, focus kept.
  const IncluirOutcome out = table.Incluir(std::string(252, 'u'), "pw", "pw");
  EXPECT_EQ(out.message.rfind("Erro: ", 0), 0u);
  EXPECT_FALSE(out.move_focus);
  EXPECT_FALSE(out.clear_fields);
  EXPECT_EQ(table.entries().size(), 2u);

  // A file that exists but cannot be read.
  fs::remove(cfg_);
  fs::create_directory(cfg_);
  CredentialTable unreadable(cfg_, Counter());
  EXPECT_EQ(unreadable.Load(&error, &warning), -1);
  EXPECT_FALSE(error.empty());

  // A file that cannot be written: reported, the table kept for a retry.
  CredentialTable later(dir_ + "/sub/user.cfg", Counter());
  later.Incluir("NODAR", "pw", "pw");
  EXPECT_EQ(later.Save(&error), -1);
  fs::create_directory(dir_ + "/sub");
  ASSERT_EQ(later.Save(&error), 0) << error;
  Accounts a{"NODAR", "-", "CAUSU", "-"};
  ASSERT_EQ(ReadCredentialFile(dir_ + "/sub/user.cfg", &a), 0);
  EXPECT_EQ(a.main_password, "pw");
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/sub/user.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace vonel::keyward
