// Keyward's terminal screens, built on ncurses and its forms library: a form
// of labelled one-line fields and buttons, and the modal message box.
//
// Look: black background, white bold labels, red bold hints beside the
// fields, fields underlined, secret fields echoed as '*', read-only fields
// shown in upper case. Tab and Down go to the next field or button in tab
// order (the order given), Shift-Tab and Up to the previous one; Enter
// presses the focused button, or the form's default button from a field; Esc
// presses the form's exit button. The line under the buttons names these
// keys; the status line below it shows the hint of the focused field or
// button, or a message set by the program until the next key.
//
// Typed text lives only in the form's own buffers and is overwritten when a
// field is cleared or the form is destroyed.
//
// Single-threaded: every call on the main thread, between the construction
// and destruction of one Terminal.

#ifndef VONEL_ADMIN_SCREEN_H_
#define VONEL_ADMIN_SCREEN_H_

#include <form.h>

#include <string>
#include <vector>

namespace vonel::keyward {

// Puts the terminal into screen mode for its lifetime; on destruction clears
// the screen (nothing typed or shown stays on it) and restores the terminal.
class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether the forms fit on the terminal.
  bool BigEnough() const;
};

struct FieldDef {
  const char* label;       // white, bold, left of the field
  const char* hint;        // red, bold, right of the field; also the status text
  bool secret = false;     // echoed as '*'
  bool read_only = false;  // shown in upper case; the cursor may move, not edit
  int row = -1;            // row among the fields; -1: its place in tab order
};

struct ButtonDef {
  const char* caption;
  const char* hint;  // the status text while the button has the focus
};

class FormScreen {
 public:
  // Result of Run when the abandon key (Ctrl+X) is enabled and pressed.
  static constexpr int kAbandon = -2;

  FormScreen(std::string title, std::vector<FieldDef> fields, std::vector<ButtonDef> buttons,
             int default_button, int exit_button, std::string keys_line);
  ~FormScreen();
  FormScreen(const FormScreen&) = delete;
  FormScreen& operator=(const FormScreen&) = delete;

  // The text of field `i` (UTF-8 as typed; for a read-only field what was
  // set, the display being upper-cased).
  void SetText(int i, const std::string& text);
  std::string Text(int i) const;
  // Overwrites and empties every field that is not read-only.
  void ClearEditable();

  // Gives the focus to field `i` (0..fields-1).
  void FocusField(int i);
  // A message for the status line, shown until the next key.
  void SetStatus(const std::string& text);
  // Shows `text` on the status line at once (work in progress).
  void ShowBusy(const std::string& text);
  void EnableAbandonKey(bool on) { abandon_enabled_ = on; }
  // Draws the form as it stands.
  void Refresh() { Draw(); }

  // Draws the form and reads keys until a button is pressed; returns its
  // index, or kAbandon.
  int Run();
  // Removes the form from the screen.
  void Hide();

 private:
  struct Edit {
    std::wstring text;
    size_t cursor = 0;  // characters before the cursor
    size_t offset = 0;  // first character shown
  };

  int RowOf(int i) const;
  int Current() const;
  void Draw();
  void DrawField(int i);
  void PlaceCursor();
  bool HandleEditKey(int i, bool is_key, wint_t ch);
  void Wipe(Edit* e);

  std::string title_;
  std::vector<FieldDef> defs_;
  std::vector<ButtonDef> buttons_;
  int default_button_;
  int exit_button_;
  std::string keys_line_;
  std::vector<Edit> edits_;
  std::vector<FIELD*> items_;  // fields, then buttons, then nullptr
  FORM* form_ = nullptr;
  WINDOW* win_ = nullptr;
  WINDOW* sub_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::string status_;
  bool abandon_enabled_ = false;
};

// A modal message box: `text` (wrapped) and an OK button, closed by Enter,
// Esc or the space bar.
void MessageBox(const std::string& text);

}  // namespace vonel::keyward

#endif  // VONEL_ADMIN_SCREEN_H_
