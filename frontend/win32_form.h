// The Win32 face of the window program: the main window TForm1 made of the system's own controls
// (buttons, static texts, list boxes, radio buttons, a progress bar) and common dialogs. It
// creates the controls of the form's description (form_layout.h), forwards every choice and
// click to the form's model (form_model.h) and shows what the model says, texts through the
// wide-character calls so that umlauts show whatever the system's code page.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/form_layout.h"
#include "frontend/form_model.h"
#include "frontend/korvalener.h"

namespace korval {

// The window class of the main window, by which a driver finds it.
inline constexpr wchar_t kFormWindowClass[] = L"KorvalenerTForm1";

// The identifier of the control `name` of `form` (GetDlgCtrlID), and of the radio button `item`
// of the radio group `name`; 0 when the form has no such control.
int ControlId(const FormDescription& form, std::string_view name);
int RadioItemId(const FormDescription& form, std::string_view name, int item);

// UTF-8 and the system's wide characters.
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

class Win32Form {
 public:
  // `arguments` and `program_folder` as for FormModel; `form` outlives the window.
  Win32Form(const FormDescription& form, const std::vector<std::string>& arguments,
            std::string program_folder);
  ~Win32Form();
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  HWND Window() const { return window_; }
  // The control `name`; null when the form has none.
  HWND Control(std::string_view name) const;

  // How messages are shown: a message box with an OK button unless a test puts a recorder here.
  std::function<void(const FormMessage&)> show_message;
  // The file-open dialog: the chosen file (wide) and the filter entry it was chosen with (1-based);
  // nothing when cancelled. The system's dialog unless a test answers here.
  std::function<std::optional<std::pair<std::wstring, int>>()> choose_file;

  // Closing the window ends the message loop (the program's window, not a test's).
  bool quit_on_close = false;

  // Handles a message of the window or one of its boxes; the window procedure's work.
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void CreateControls();
  void Refresh();
  void Clicked(std::string_view name);
  void ChooseFile();
  void FinishRun();
  void Show(const FormMessage& message);
  void SetLabelCaption(HWND label, const FormControl& control, const std::wstring& caption);
  void DrawButton(const DRAWITEMSTRUCT& item);
  std::optional<std::pair<std::wstring, int>> SystemFileDialog();

  std::unique_ptr<FormModel> model_;
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  HFONT font_ = nullptr;
  std::map<std::string, HWND, std::less<>> controls_;
  // Which control, and which item of a radio group, a window is.
  struct Target {
    std::string name;
    int item = kNoItem;
  };
  std::map<HWND, Target> targets_;
  bool busy_timer_ = false;
  int busy_position_ = 0;
};

}  // namespace korval
