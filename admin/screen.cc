/*
 * Draws Keyward's forms and message boxes with curses and its form library. Each field's text
 * lives in its own wide-character buffer rather than in the library's buffers. Terminal sets up
 * and restores the screen for the whole run. A FormScreen builds one curses field per input and
 * one per button; Run alternates Draw with a single key read, hands editing keys to HandleEditKey,
 * and returns a button index on Enter, Esc or Ctrl+X. Draw copies only the visible slice of each
 * text into the field buffers, and PlaceCursor moves the library's cursor to match. MessageBox
 * opens a separate window on top and waits for a closing key.
 */
#include "admin/screen.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <cwctype>

namespace vonel::keyward {

namespace {

// Layout of a form, in columns and rows of its window.
constexpr int kFormWidth = 78;
// Rows of the largest form (four fields).
constexpr int kMinRows = 16;
// Labels start at column 1 and fields at 11, 30 columns wide, so a field ends at 40 and its hint
// starts at 43.
constexpr int kLabelCol = 1;
constexpr int kFieldCol = 11;
constexpr int kFieldWidth = 30;
constexpr int kHintCol = 43;
constexpr int kFirstFieldRow = 2;
constexpr int kButtonGap = 3;
// Longest text a field takes (the credential file's lines hold 255).
constexpr size_t kFieldMaxChars = 255;
// Widest line of a message box's text.
constexpr int kBoxTextWidth = 60;

// Pair numbers handed to init_pair; curses keeps pair 0 for the default colors.
constexpr short kPairText = 1;  // white on black
constexpr short kPairHint = 2;  // red on black

attr_t Label() { return COLOR_PAIR(kPairText) | A_BOLD; }
attr_t Hint() { return COLOR_PAIR(kPairHint) | A_BOLD; }

// Decodes with the locale set in Terminal. A byte that cannot be decoded, or a sequence cut short
// at the end, becomes the wide character of the same value: byte 0xE9 in a UTF-8 terminal shows as
// é. The decoder state is then reset so the next byte starts afresh.
std::wstring Widen(const std::string& s) {
  std::wstring out;
  std::mbstate_t state{};
  const char* p = s.data();
  size_t left = s.size();
  while (left > 0) {
    wchar_t wc;
    const size_t n = std::mbrtowc(&wc, p, left, &state);
    if (n == 0) break;  // NUL
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      // Not valid in the terminal's encoding: show the byte as Latin-1.
      out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
      state = std::mbstate_t{};
      ++p;
      --left;
      continue;
    }
    out += wc;
    p += n;
    left -= n;
  }
  return out;
}

// Encodes in the locale. A character it cannot hold becomes '?', and a byte that Widen kept as
// Latin-1 comes back as the locale's encoding of that character, not as the original byte.
std::string Narrow(const std::wstring& w) {
  std::string out;
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  for (const wchar_t wc : w) {
    const size_t n = std::wcrtomb(buf, wc, &state);
    if (n == static_cast<size_t>(-1)) {
      out += '?';
      state = std::mbstate_t{};
      continue;
    }
    out.append(buf, n);
  }
  return out;
}

void PutText(WINDOW* win, int row, int col, const std::string& text, attr_t attr) {
  wattron(win, attr);
  mvwaddstr(win, row, col, text.c_str());
  wattroff(win, attr);
}

// Splits `text` into lines of at most `width` characters, at blanks where
// possible.
std::vector<std::wstring> Wrap(const std::wstring& text, size_t width) {
  std::vector<std::wstring> lines;
  std::wstring rest = text;
  while (rest.size() > width) {
    // Cuts at the last blank at or before position width; no blank, or one only at position 0,
    // forces a hard cut. With width 10, 'abc defghijkl' cuts at 3, giving 'abc' and then
    // 'defghijkl'.
    size_t cut = rest.rfind(L' ', width);
    if (cut == std::wstring::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    while (!rest.empty() && rest.front() == L' ') rest.erase(0, 1);
  }
  // An empty text still yields one empty line, so a box always has a text row.
  if (!rest.empty() || lines.empty()) lines.push_back(rest);
  return lines;
}

}  // namespace

Terminal::Terminal() {
  // The user's locale must be set before initscr so that curses and the mbrtowc/wcrtomb
  // conversions here use the terminal's encoding.
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  // With nonl, Enter can arrive as '\r', which Run accepts like '\n'.
  nonl();
  // A short escape delay (milliseconds) so that a lone Esc closes a form promptly instead of
  // waiting for a possible escape sequence.
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    init_pair(kPairText, COLOR_WHITE, COLOR_BLACK);
    init_pair(kPairHint, COLOR_RED, COLOR_BLACK);
  }
  bkgd(COLOR_PAIR(kPairText));
  erase();
  refresh();
}

// The same 78 by 16 minimum that main reports when the terminal is too small.
bool Terminal::BigEnough() const { return LINES >= kMinRows && COLS >= kFormWidth; }

// Blanks the screen before endwin so the last form is not left on display.
Terminal::~Terminal() {
  erase();
  refresh();
  endwin();
}

FormScreen::FormScreen(std::string title, std::vector<FieldDef> fields,
                       std::vector<ButtonDef> buttons, int default_button, int exit_button,
                       std::string keys_line)
    : title_(std::move(title)),
      defs_(std::move(fields)),
      buttons_(std::move(buttons)),
      default_button_(default_button),
      exit_button_(exit_button),
      keys_line_(std::move(keys_line)),
      edits_(defs_.size()) {
  // Room for the longest text up front: a buffer that grows leaves copies of
  // what was typed in freed memory.
  for (Edit& e : edits_) e.text.reserve(kFieldMaxChars);
  const int n = static_cast<int>(defs_.size());
  // Buttons sit one row below the field count; below them come a blank row, the keys line and the
  // status line. Four fields give buttons on row 7, the keys line on 9, the status on 10, and a
  // height of 12.
  const int button_row = kFirstFieldRow + n + 1;
  height_ = button_row + 5;
  width_ = kFormWidth;
  for (int i = 0; i < n; ++i) {
    // Rows come from RowOf, so the shown order can differ from the items_ order that Tab follows.
    FIELD* f = new_field(1, kFieldWidth, kFirstFieldRow + RowOf(i), kFieldCol, 0, 0);
    set_field_fore(f, COLOR_PAIR(kPairText) | A_BOLD);
    set_field_back(f, COLOR_PAIR(kPairText) | A_UNDERLINE);
    // Typing never reaches the library (HandleEditKey edits edits_); these options keep each field
    // a fixed single line that shows only what DrawField writes.
    field_opts_off(f, O_AUTOSKIP | O_BLANK);
    field_opts_on(f, O_STATIC);
    items_.push_back(f);
  }
  int col = kFieldCol;
  for (const ButtonDef& b : buttons_) {
    const int w = static_cast<int>(Widen(b.caption).size());
    FIELD* f = new_field(1, w, button_row, col, 0, 0);
    set_field_buffer(f, 0, b.caption);
    // Without O_EDIT a button takes the focus but no text; its index minus the field count is the
    // button number Run returns.
    field_opts_off(f, O_EDIT | O_AUTOSKIP);
    items_.push_back(f);
    col += w + kButtonGap;
  }
  // new_form takes a null-terminated array; items_ must outlive form_, and the destructor frees
  // the fields only after free_form.
  items_.push_back(nullptr);
  form_ = new_form(items_.data());

  // Centered when the terminal is larger, else placed at the top-left corner.
  const int y = LINES > height_ ? (LINES - height_) / 2 : 0;
  const int x = COLS > width_ ? (COLS - width_) / 2 : 0;
  win_ = newwin(height_, width_, y, x);
  // The subwindow covers the whole window, so field positions and PutText positions share the same
  // origin.
  sub_ = derwin(win_, height_, width_, 0, 0);
  keypad(win_, TRUE);
  wbkgd(win_, COLOR_PAIR(kPairText));
  wbkgd(sub_, COLOR_PAIR(kPairText));
  set_form_win(form_, win_);
  set_form_sub(form_, sub_);
}

FormScreen::~FormScreen() {
  // Texts are zeroed and the library's field buffers set to empty before the form and fields are
  // freed.
  for (Edit& e : edits_) Wipe(&e);
  if (form_ != nullptr) {
    for (size_t i = 0; i < defs_.size(); ++i) set_field_buffer(items_[i], 0, "");
    unpost_form(form_);
    free_form(form_);
  }
  for (FIELD* f : items_) {
    if (f != nullptr) free_field(f);
  }
  if (sub_ != nullptr) delwin(sub_);
  if (win_ != nullptr) delwin(win_);
}

void FormScreen::Wipe(Edit* e) {
  // Volatile writes so the zeroing is not optimised away.
  volatile wchar_t* p = e->text.data();
  for (size_t i = 0; i < e->text.size(); ++i) p[i] = 0;
  e->text.clear();
  e->cursor = 0;
  e->offset = 0;
}

void FormScreen::SetText(int i, const std::string& text) {
  Edit& e = edits_[i];
  Wipe(&e);
  const std::wstring wide = Widen(text);
  // Cut to 255 characters, the same limit typing keeps. A read-only field is shown from its start;
  // an editable one gets the cursor after its text.
  e.text.assign(wide, 0, std::min(wide.size(), kFieldMaxChars));
  e.cursor = defs_[i].read_only ? 0 : e.text.size();
}

// Re-encoded on each call into a copy the caller owns; RunEditor and RunKeyward zero their
// password copies.
std::string FormScreen::Text(int i) const { return Narrow(edits_[i].text); }

// Read-only fields keep their text; Draw runs only once the window and form exist.
void FormScreen::ClearEditable() {
  for (size_t i = 0; i < defs_.size(); ++i) {
    if (!defs_[i].read_only) Wipe(&edits_[i]);
  }
  if (win_ != nullptr && form_ != nullptr) Draw();
}

// i indexes items_, so an index at or past the field count focuses a button.
void FormScreen::FocusField(int i) { set_current_field(form_, items_[i]); }

void FormScreen::SetStatus(const std::string& text) { status_ = text; }

// Draws and refreshes at once with the cursor hidden, because the caller blocks in a log-on right
// after and Run's next Draw comes only when that returns.
void FormScreen::ShowBusy(const std::string& text) {
  status_ = text;
  Draw();
  curs_set(0);
  wrefresh(win_);
}

// A negative row means the field's own index. On the log-on form, banco (index 3) has row 2 and
// Servidor (index 2) row 3.
int FormScreen::RowOf(int i) const { return defs_[i].row >= 0 ? defs_[i].row : i; }

// Fields come first in items_, then buttons, so a value at or above the field count is a button.
int FormScreen::Current() const { return field_index(current_field(form_)); }

void FormScreen::DrawField(int i) {
  Edit& e = edits_[i];
  const FieldDef& def = defs_[i];
  // Keep the cursor inside the visible part of the field.
  if (e.cursor < e.offset) e.offset = e.cursor;
  // Scrolls the 30-column window: cursor 40 with offset 0 moves the offset to 11, putting the
  // cursor in the last visible column.
  if (e.cursor >= e.offset + kFieldWidth) e.offset = e.cursor - kFieldWidth + 1;
  // min guards an offset left past the end of the text, where substr would throw.
  std::wstring shown = e.text.substr(std::min(e.offset, e.text.size()), kFieldWidth);
  if (def.secret) {
    // A secret shows only its length, as asterisks. Read-only values are upper-cased for display
    // only; Text returns them as stored.
    shown.assign(shown.size(), L'*');
  } else if (def.read_only) {
    for (wchar_t& c : shown) c = static_cast<wchar_t>(std::towupper(c));
  }
  set_field_buffer(items_[i], 0, Narrow(shown).c_str());
  // The shown copy held a secret's length only; still, leave nothing behind.
  volatile wchar_t* p = shown.data();
  for (size_t k = 0; k < shown.size(); ++k) p[k] = 0;
}

// Moves the library's cursor by driver requests, first to the field's left edge, then one step
// right per character from offset to cursor: offset 11 and cursor 40 make 29 steps.
void FormScreen::PlaceCursor() {
  const int cur = Current();
  // On a button the cursor is hidden.
  if (cur >= static_cast<int>(defs_.size())) {
    curs_set(0);
    return;
  }
  curs_set(1);
  const Edit& e = edits_[cur];
  for (int k = 0; k < kFieldWidth; ++k) form_driver(form_, REQ_LEFT_CHAR);
  for (size_t k = e.offset; k < e.cursor; ++k) form_driver(form_, REQ_RIGHT_CHAR);
  pos_form_cursor(form_);
}

void FormScreen::Draw() {
  const int cur = Current();
  const size_t n = defs_.size();
  for (size_t b = 0; b < buttons_.size(); ++b) {
    // The focused button is drawn in reverse video; this is redone on each Draw because the focus
    // moves between draws.
    const bool focused = cur == static_cast<int>(n + b);
    set_field_back(items_[n + b], COLOR_PAIR(kPairText) | A_BOLD | (focused ? A_REVERSE : 0));
    set_field_fore(items_[n + b], COLOR_PAIR(kPairText) | A_BOLD | (focused ? A_REVERSE : 0));
  }
  for (size_t i = 0; i < n; ++i) DrawField(static_cast<int>(i));

  PutText(win_, 0, kLabelCol, title_, Label());
  for (size_t i = 0; i < n; ++i) {
    const int row = kFirstFieldRow + RowOf(static_cast<int>(i));
    PutText(win_, row, kLabelCol, defs_[i].label, Label());
    PutText(win_, row, kHintCol, defs_[i].hint, Hint());
  }
  PutText(win_, height_ - 3, kLabelCol, keys_line_, COLOR_PAIR(kPairText));
  // The status row is cleared first so a shorter text leaves no tail of the previous one.
  wmove(win_, height_ - 2, 0);
  wclrtoeol(win_);
  std::string status = status_;
  // An empty status shows the focused item's hint in the hint color; a set status (message,
  // warning or busy text) is drawn in the label color.
  if (status.empty() && cur >= 0) {
    status = cur < static_cast<int>(n) ? defs_[cur].hint : buttons_[cur - n].hint;
  }
  PutText(win_, height_ - 2, kLabelCol, status, status_.empty() ? Hint() : Label());
  PlaceCursor();
  // touchwin forces a full repaint of the window, whose area a MessageBox may have erased.
  touchwin(win_);
  wrefresh(win_);
}

// Returns true when the key was used. Read-only fields accept only moves. A secret's cursor always
// stays at its end, so only End, Backspace and typing apply to it.
bool FormScreen::HandleEditKey(int i, bool is_key, wint_t ch) {
  Edit& e = edits_[i];
  const bool editable = !defs_[i].read_only;
  // A secret is only typed or rubbed out at its end: its text is hidden, so
  // a cursor moved inside it would edit blind.
  const bool movable = !defs_[i].secret;
  if (is_key) {
    switch (ch) {
      case KEY_LEFT:
        if (movable && e.cursor > 0) --e.cursor;
        return true;
      case KEY_RIGHT:
        if (movable && e.cursor < e.text.size()) ++e.cursor;
        return true;
      case KEY_HOME:
        if (movable) e.cursor = 0;
        return true;
      case KEY_END:
        e.cursor = e.text.size();
        return true;
      // Falls through to the Backspace handling below, which also serves the plain codes 127 and 8
      // that terminals send for it.
      case KEY_BACKSPACE:
        break;
      case KEY_DC:
        if (editable && movable && e.cursor < e.text.size()) e.text.erase(e.cursor, 1);
        return true;
      default:
        return false;
    }
  }
  // Read-only fields swallow every other key.
  if (!editable) return true;
  if (ch == KEY_BACKSPACE || ch == 127 || ch == 8) {
    if (e.cursor > 0) {
      e.text.erase(e.cursor - 1, 1);
      --e.cursor;
    }
    return true;
  }
  // Control characters below the blank are ignored, and nothing is added past 255 characters, the
  // credential file's line limit.
  if (!is_key && ch >= 32 && e.text.size() < kFieldMaxChars) {
    e.text.insert(e.cursor, 1, static_cast<wchar_t>(ch));
    ++e.cursor;
    return true;
  }
  return false;
}

int FormScreen::Run() {
  post_form(form_);
  int errors = 0;
  for (;;) {
    Draw();
    wint_t ch = 0;
    const int r = wget_wch(win_, &ch);
    if (r == ERR) {
      // The terminal is gone: close the form as its exit button would.
      // After a failed write, leave without writing rather than loop on it.
      if (++errors > 100) return abandon_enabled_ ? kAbandon : exit_button_;
      continue;
    }
    // A successful read resets the count, so only 101 errors in a row end the form.
    errors = 0;
    // Any key clears a message or warning, and the status line returns to hints.
    status_.clear();
    const bool is_key = r == KEY_CODE_YES;
    const int cur = Current();
    const int n = static_cast<int>(defs_.size());
    if ((is_key && (ch == KEY_BTAB || ch == KEY_UP))) {
      form_driver(form_, REQ_PREV_FIELD);
    } else if ((!is_key && ch == '\t') || (is_key && ch == KEY_DOWN)) {
      form_driver(form_, REQ_NEXT_FIELD);
    } else if ((!is_key && (ch == '\n' || ch == '\r')) || (is_key && ch == KEY_ENTER)) {
      // Enter on a button returns that button; on a field it returns the default one. With 4
      // fields, focus on item 5 returns 1 (Sair).
      return cur >= n ? cur - n : default_button_;
    } else if (!is_key && ch == 27) {
      return exit_button_;
    } else if (!is_key && ch == 24 && abandon_enabled_) {
      return kAbandon;
    } else if (cur >= 0 && cur < n) {
      HandleEditKey(cur, is_key, ch);
    }
  }
}

// Blanks both the form window and the whole screen, so the log-on form is gone before the editor's
// form is drawn.
void FormScreen::Hide() {
  unpost_form(form_);
  werase(win_);
  wrefresh(win_);
  erase();
  refresh();
}

void MessageBox(const std::string& text) {
  // Sized to the widest wrapped line or the title, plus border and a blank on each side, with the
  // OK row above the bottom border. A one-line text of 20 characters under the 22-character title
  // gives width 26 and height 5.
  const std::vector<std::wstring> lines = Wrap(Widen(text), kBoxTextWidth);
  const std::wstring title = Widen(" Cadastro de usuários ");
  size_t widest = title.size();
  for (const std::wstring& l : lines) widest = std::max(widest, l.size());
  const int w = static_cast<int>(widest) + 4;
  const int h = static_cast<int>(lines.size()) + 4;
  WINDOW* box_win = newwin(h, w, LINES > h ? (LINES - h) / 2 : 0, COLS > w ? (COLS - w) / 2 : 0);
  keypad(box_win, TRUE);
  wbkgd(box_win, COLOR_PAIR(kPairText));
  wattron(box_win, COLOR_PAIR(kPairText) | A_BOLD);
  box(box_win, 0, 0);
  mvwaddstr(box_win, 0, 2, Narrow(title).c_str());
  for (size_t i = 0; i < lines.size(); ++i) {
    mvwaddstr(box_win, static_cast<int>(i) + 1, 2, Narrow(lines[i]).c_str());
  }
  wattron(box_win, A_REVERSE);
  // (w - 6) / 2 centres the six-column OK caption.
  mvwaddstr(box_win, h - 2, (w - 6) / 2, "[ OK ]");
  wattroff(box_win, A_REVERSE | A_BOLD | COLOR_PAIR(kPairText));
  curs_set(0);
  wrefresh(box_win);
  int errors = 0;
  for (;;) {
    wint_t ch = 0;
    const int r = wget_wch(box_win, &ch);
    if (r == ERR) {
      // After 101 read errors in a row the box closes, so a lost terminal cannot hold it open.
      if (++errors > 100) break;
      continue;
    }
    errors = 0;
    if (r == KEY_CODE_YES && ch == KEY_ENTER) break;
    // Enter, Esc or space closes the box; any other key is ignored.
    if (r == OK && (ch == '\n' || ch == '\r' || ch == 27 || ch == ' ')) break;
  }
  // The box's place is left blank; the form under it draws itself again
  // before it reads the next key.
  werase(box_win);
  wrefresh(box_win);
  delwin(box_win);
}

}  // namespace vonel::keyward
