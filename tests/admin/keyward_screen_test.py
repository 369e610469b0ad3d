#!/usr/bin/python3
"""Drives the real Keyward in a pseudo-terminal and reads its screen.

    keyward_screen_test.py <group> <Keyward binary> <credcheck binary>

<group> is a test class below (LogonScreen, EditorScreen). Each test copies
Keyward into a folder of its own with the parameter file it needs (Keyward
reads them beside its executable) and runs it with another folder as working
folder (where user.cfg lives). The screen is a terminal emulator (pyte) fed
with everything the program writes.

Needs the project's PostgreSQL cluster and the variables scripts/test.sh
exports: VONEL_PG_HOST, VONEL_PG_PORT, VONEL_PG_MAIN_USER,
VONEL_PG_MAIN_PASSWORD.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import pexpect
import pyte

KEYWARD = None
CREDCHECK = None

TAB = "\t"
SHIFT_TAB = "\x1b[Z"
ENTER = "\r"
ESC = "\x1b"
CTRL_X = "\x18"
BACKSPACE = "\x7f"

ROWS, COLS = 24, 80


def pg_env():
    names = ["VONEL_PG_HOST", "VONEL_PG_PORT", "VONEL_PG_MAIN_USER", "VONEL_PG_MAIN_PASSWORD"]
    missing = [n for n in names if not os.environ.get(n)]
    if missing:
        raise RuntimeError("database environment missing (run scripts/test.sh): " + " ".join(missing))
    return {n: os.environ[n] for n in names}


class Keyward:
    """One run of the program, its screen and its files."""

    def __init__(self, test, param_files):
        self.test = test
        self.root = tempfile.mkdtemp(prefix="vonel_keyward_screen_")
        self.program_dir = os.path.join(self.root, "prog")
        self.work_dir = os.path.join(self.root, "work")
        os.makedirs(self.program_dir)
        os.makedirs(self.work_dir)
        shutil.copy2(KEYWARD, self.program_dir)
        for name, content in param_files.items():
            with open(os.path.join(self.program_dir, name), "wb") as f:
                f.write(content.encode())
        self.screen = pyte.Screen(COLS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.child = None
        self.exit_code = None

    @property
    def user_cfg(self):
        return os.path.join(self.work_dir, "user.cfg")

    def start(self):
        # Line drawing as Unicode: the emulator ignores the VT100 graphics set.
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   NCURSES_NO_UTF8_ACS="1")
        env.pop("PGPASSWORD", None)
        self.child = pexpect.spawn(os.path.join(self.program_dir, "Keyward"), cwd=self.work_dir,
                                   env=env, dimensions=(ROWS, COLS))
        return self

    def close(self):
        if self.child is not None and self.child.isalive():
            self.child.terminate(force=True)
        if self.child is not None:
            self.child.close(force=True)
        shutil.rmtree(self.root, ignore_errors=True)

    def pump(self, timeout):
        try:
            self.stream.feed(self.child.read_nonblocking(65536, timeout))
            return True
        except pexpect.TIMEOUT:
            return True
        except pexpect.EOF:
            return False

    def text(self):
        return "\n".join(self.screen.display)

    def wait_for(self, needle, timeout=15):
        deadline = time.monotonic() + timeout
        while needle not in self.text():
            if time.monotonic() > deadline or not self.pump(0.1):
                if needle in self.text():
                    break
                self.test.fail("not on screen: %r\n--- screen ---\n%s" % (needle, self.text()))

    def settle(self, quiet=0.3):
        """Reads until the program has written nothing for `quiet` seconds."""
        while True:
            before = self.text()
            if not self.pump(quiet) or self.text() == before:
                return

    def status(self, expected, timeout=15):
        """Waits until the status line (under the keys line) reads `expected`."""
        deadline = time.monotonic() + timeout
        while True:
            line = self.status_line()
            if line == expected:
                return
            if time.monotonic() > deadline or not self.pump(0.1):
                self.test.assertEqual(self.status_line(), expected, self.text())
                return

    def status_line(self):
        rows = self.screen.display
        for i, row in enumerate(rows):
            if "Esc: Sair" in row and i + 1 < len(rows):
                return rows[i + 1].strip()
        return None

    def send(self, *keys):
        for k in keys:
            self.child.send(k)
            # An Esc alone is told apart from a key sequence by a short pause.
            if k == ESC:
                time.sleep(0.1)

    def close_box(self, message):
        """Waits for a message box, presses its OK and waits for it to go."""
        self.wait_for(message)
        self.send(ENTER)
        deadline = time.monotonic() + 15
        while message in self.text():
            if time.monotonic() > deadline or not self.pump(0.1):
                self.test.fail("message box stays: %r" % message)
        self.settle()  # the form under it is drawn again

    def wait_exit(self, timeout=20):
        deadline = time.monotonic() + timeout
        while self.pump(0.1):
            if time.monotonic() > deadline:
                self.test.fail("Keyward did not end\n" + self.text())
        self.child.wait()
        self.child.close()
        self.exit_code = self.child.exitstatus
        return self.exit_code

    def cell(self, needle):
        """The character cell where `needle` starts on screen."""
        for y, row in enumerate(self.screen.display):
            x = row.find(needle)
            if x >= 0:
                return self.screen.buffer[y][x]
        self.test.fail("not on screen: %r" % needle)


def postgres_param(database_key="DATABASE", database="postgres"):
    env = pg_env()
    # The database name stays in lower case: upper-cased as on the screen, it
    # would name no database, and the log-on would fail.
    uri = "postgresql://%s:%s/postgres" % (env["VONEL_PG_HOST"], env["VONEL_PG_PORT"])
    return "ACESSO=%s\r\n%s=%s\r\n" % (uri, database_key, database)


def credcheck(path, user, password):
    run = subprocess.run([CREDCHECK, path, user], input=(password + "\n").encode(),
                         capture_output=True, timeout=30)
    return run.returncode


class KeywardTestCase(unittest.TestCase):
    def keyward(self, param_files):
        k = Keyward(self, param_files)
        self.addCleanup(k.close)
        return k

    def log_on(self, k, first_status="* Informe o usuário"):
        env = pg_env()
        k.start()
        k.wait_for("* Informe nome ou IP do servidor")
        k.send(env["VONEL_PG_MAIN_USER"], TAB, env["VONEL_PG_MAIN_PASSWORD"], ENTER)
        k.wait_for(" * Informe a senha novamente")
        k.status(first_status)


class LogonScreen(KeywardTestCase):
    def test_fields_from_param_txt_and_tab_order(self):
        env = pg_env()
        # Both files: Param.txt wins. Its DATABASE key in lower case.
        k = self.keyward({
            "Param.txt": postgres_param("database", "orcl=acesso"),
            "SSVRPAR.txt": "SERVER=sqlhost\r\nDATABASE=outro\r\n",
        }).start()
        k.wait_for("* Informe nome ou IP do servidor")
        text = k.text()
        self.assertIn("banco     ORCL=ACESSO ", text)  # upper case, all after the first "="
        self.assertIn("Servidor  POSTGRESQL://%s:%s/" % (env["VONEL_PG_HOST"], env["VONEL_PG_PORT"]),
                      text)
        self.assertNotIn("SQLHOST", text)
        self.assertIn("Esc: Sair", text)
        label, hint = k.cell("Usuário"), k.cell("* Informe o usuário")
        self.assertEqual((label.fg, label.bold), ("white", True))
        self.assertEqual((hint.fg, hint.bold), ("red", True))
        # banco is shown above Servidor but comes after it in tab order.
        rows = k.screen.display
        self.assertLess(next(i for i, r in enumerate(rows) if "banco" in r),
                        next(i for i, r in enumerate(rows) if "Servidor" in r))

        k.status("* Informe o usuário")
        k.send("joao")
        k.send(TAB)
        k.status("* Informe a senha")
        k.send("s3gr3do")
        k.wait_for("Senha     *******  ")
        self.assertNotIn("s3gr3do", k.text())
        for expected in ["* Informe nome ou IP do servidor", "* Informe o banco de dados",
                         "Tenta efetuar login no banco de dados", "Sai do sistema",
                         "* Informe o usuário"]:
            k.send(TAB)
            k.status(expected)
        k.send(SHIFT_TAB)
        k.status("Sai do sistema")
        k.send(SHIFT_TAB)
        k.status("Tenta efetuar login no banco de dados")
        # Read-only fields take no typing.
        k.send(SHIFT_TAB, SHIFT_TAB, "x", BACKSPACE)
        k.status("* Informe nome ou IP do servidor")
        k.settle()
        self.assertIn("banco     ORCL=ACESSO ", k.text())

        k.send(ESC)  # Sair
        self.assertEqual(k.wait_exit(), 0)
        self.assertNotIn("joao", k.text())
        self.assertNotIn("Usuário", k.text())
        self.assertFalse(os.path.exists(k.user_cfg))

    def test_no_parameter_file(self):
        k = self.keyward({}).start()
        k.close_box("Arquivo Param.txt ou Ssvrpar.txt não encontrado")
        self.assertEqual(k.wait_exit(), 1)

    def test_wrong_password_stays_on_the_form(self):
        env = pg_env()
        k = self.keyward({"Param.txt": postgres_param()}).start()
        k.wait_for("* Informe nome ou IP do servidor")
        k.send(env["VONEL_PG_MAIN_USER"], TAB, "not-the-password", ENTER)
        k.wait_for("Não foi possível conectar ao banco de dados! ")
        k.wait_for("authentication failed")
        k.close_box("Não foi possível conectar ao banco de dados!")
        k.wait_for("Usuário   %s " % env["VONEL_PG_MAIN_USER"])
        self.assertIn("* Informe nome ou IP do servidor", k.text())
        self.assertTrue(k.child.isalive())
        # Corrected on the form, the log-on goes through.
        k.send(BACKSPACE * len("not-the-password"), env["VONEL_PG_MAIN_PASSWORD"], ENTER)
        k.wait_for(" * Informe a senha novamente")
        self.assertNotIn(env["VONEL_PG_MAIN_USER"], k.text())  # the log-on form is gone
        k.send(ESC)
        self.assertEqual(k.wait_exit(), 0)

    def test_sql_server_refused(self):
        # A bound socket that does not listen refuses connections.
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(sock.close)
        sock.bind(("127.0.0.1", 0))
        port = sock.getsockname()[1]
        k = self.keyward({"SSVRPAR.txt": "SERVER=127.0.0.1:%d\r\nDATABASE=acesso\r\n" % port}).start()
        k.wait_for("* Informe nome ou IP do servidor")
        self.assertIn("banco     ACESSO ", k.text())
        self.assertIn("Servidor  127.0.0.1:%d " % port, k.text())
        k.send("sa", TAB, "segredo", ENTER)
        k.wait_for("Não foi possível conectar ao banco de dados! ")
        self.assertNotIn("segredo", k.text())
        k.close_box("Não foi possível conectar ao banco de dados!")
        k.send(ESC)
        self.assertEqual(k.wait_exit(), 0)


class EditorScreen(KeywardTestCase):
    def test_validations_in_order(self):
        k = self.keyward({"Param.txt": postgres_param()})
        self.log_on(k)
        k.send(ENTER)
        k.close_box("O Usuário é obrigatório !")
        k.status("* Informe o usuário")
        k.send("NODAR", ENTER)
        k.close_box("A senha é obrigatória !")
        k.status("* Informe a senha")
        k.send("abc", ENTER)
        k.close_box("A confirmação da senha é obrigatório !")
        k.status("* Informe a senha novamente")
        k.send("abd", ENTER)
        k.close_box("As senhas não conferem !")
        k.status("* Informe a senha")
        self.assertIn("Usuário   NODAR ", k.text())  # nothing cleared, nothing stored
        k.send(ESC)
        self.assertEqual(k.wait_exit(), 0)
        with open(k.user_cfg, "rb") as f:
            self.assertEqual(f.read(), b"")

    def test_entries_confirmed_then_read_by_the_server(self):
        k = self.keyward({"Param.txt": postgres_param()})
        # Written elsewhere with LF endings and a stray blank line.
        with open(k.user_cfg, "wb") as f:
            f.write(b"usr:NODAR\nsen:\n\nusr:CAUSU\nsen:\n")
        os.chmod(k.user_cfg, 0o640)
        self.log_on(k, "Aviso: user.cfg: linha(s) 3 fora de um par usr:/sen: descartada(s)")
        # Another case of the same user: its entry, replaced in place.
        k.send("nodar", TAB, "Nova-Senha1", TAB, "Nova-Senha1", ENTER)
        k.close_box("Gravado com sucesso")
        k.status("* Informe o usuário")
        self.assertNotIn("nodar", k.text())  # the fields are cleared
        self.assertNotIn("***", k.text())
        # An entry the server could never use is stored, with a warning.
        k.send("NO DAR", TAB, "x", TAB, "x", ENTER)
        k.close_box("Gravado com sucesso")
        k.status("Aviso: o nome contém espaço; o servidor não usará esta entrada")
        k.send(ESC)
        self.assertEqual(k.wait_exit(), 0)
        self.assertNotIn("NO DAR", k.text())

        with open(k.user_cfg, "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[0], b"usr:nodar")
        self.assertEqual(lines[2], b"usr:CAUSU")
        self.assertEqual(lines[4], b"usr:NO DAR")
        self.assertEqual(lines[6:], [b""])
        self.assertEqual(oct(os.stat(k.user_cfg).st_mode & 0o777), oct(0o640))  # kept
        self.assertEqual(credcheck(k.user_cfg, "NODAR", "Nova-Senha1"), 0)
        self.assertEqual(credcheck(k.user_cfg, "CAUSU", ""), 0)

    def test_file_that_cannot_be_written_keeps_the_editor_open(self):
        k = self.keyward({"Param.txt": postgres_param()})
        elsewhere = os.path.join(k.root, "elsewhere.cfg")
        open(elsewhere, "wb").close()
        os.symlink(elsewhere, k.user_cfg)
        self.log_on(k)
        k.send("CAUSU", TAB, "c-1", TAB, "c-1", ENTER)
        k.close_box("Gravado com sucesso")
        k.send(ESC)
        k.close_box("Erro: Nao grava sobre link simbolico")
        k.status("user.cfg não foi gravado. Esc tenta de novo; Ctrl+X sai sem gravar")
        self.assertTrue(k.child.isalive())
        # Once the cause is gone, Sair writes what was confirmed before.
        os.unlink(k.user_cfg)
        k.send(ESC)
        self.assertEqual(k.wait_exit(), 0)
        self.assertEqual(credcheck(k.user_cfg, "CAUSU", "c-1"), 0)
        self.assertEqual(oct(os.stat(k.user_cfg).st_mode & 0o777), oct(0o600))  # a new file
        self.assertEqual(os.path.getsize(elsewhere), 0)

    def test_leaving_without_writing(self):
        k = self.keyward({"Param.txt": postgres_param()})
        os.symlink(os.path.join(k.root, "missing.cfg"), k.user_cfg)
        self.log_on(k)
        k.send(CTRL_X)  # only after a failed write
        k.send(ESC)
        k.close_box("Erro: Nao grava sobre link simbolico")
        k.send(CTRL_X)
        self.assertEqual(k.wait_exit(), 1)
        self.assertTrue(os.path.islink(k.user_cfg))


def main():
    global KEYWARD, CREDCHECK
    if len(sys.argv) != 4:
        sys.exit("usage: keyward_screen_test.py <group> <Keyward> <credcheck>")
    group, KEYWARD, CREDCHECK = sys.argv[1:]
    suite = unittest.defaultTestLoader.loadTestsFromName(group, sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
