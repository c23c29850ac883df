// Drives a running Korvalener.exe as a user does, for scripts/test-windows.sh: finds its window
// and controls, presses "Öffnen" and chooses INPUT in the file dialog through filter entry
// FILTER, clicks grouper item GROUPER in its list and language item LANGUAGE, presses "Starten",
// waits for the message box and reads it, saves pictures of the window before the run and of the
// window with the message after it, presses OK and closes the window.
//
//   korvalener_driver INPUT FILTER GROUPER LANGUAGE BEFORE.png AFTER.png REPORT.txt
//
// REPORT.txt (UTF-8) gets "key=value" lines: what the labels show, whether "Starten" was off
// while the engine ran and the window answered meanwhile, which buttons are on after the run,
// the message's title, and the message itself, one "message=" line per line of it.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/form_layout.h"
#include "frontend/win32_form.h"
#include "frontend/win32_picture.h"

namespace {

using korval::ControlId;
using korval::KorvalenerForm;
using korval::Utf8Text;

// Control identifiers of the file dialog: the filter's combo box, the file name (a combo box in
// newer dialogs, an edit field in older ones).
constexpr int kFilterCombo = 0x470;
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;
// The text of a message box.
constexpr int kMessageText = 0xFFFF;

// Where a failure leaves a picture of the whole screen, to see what went wrong.
std::string failure_picture;

void Fail(const std::string& what) {
  std::fprintf(stderr, "korvalener_driver: %s\n", what.c_str());
  if (!failure_picture.empty()) {
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    korval::WritePng(failure_picture, korval::CaptureScreen(screen));
  }
  std::exit(1);
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Asks `done` every 20 ms for up to `seconds`; fails naming `what` when it never says yes.
template <typename Done>
void WaitUntil(const char* what, int seconds, Done done) {
  for (int i = 0; i < seconds * 50; ++i) {
    if (done()) return;
    Pause(20);
  }
  Fail(std::string("no ") + what + " after " + std::to_string(seconds) + " s");
}

// Waits as WaitUntil for `find` to find a window, and returns it.
template <typename Find>
HWND WaitFor(const char* what, int seconds, Find find) {
  HWND found = nullptr;
  WaitUntil(what, seconds, [&] { return (found = find()) != nullptr; });
  return found;
}

HWND Descendant(HWND parent, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (::GetDlgCtrlID(hwnd) != s->id) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Control(HWND form, std::string_view name) {
  HWND hwnd = Descendant(form, ControlId(KorvalenerForm(), name));
  if (hwnd == nullptr) Fail("no control " + std::string(name));
  return hwnd;
}

// A visible dialog window (class "#32770") owned by `owner`.
HWND DialogOf(HWND owner) {
  struct Search {
    HWND owner;
    HWND found;
  } search{owner, nullptr};
  ::EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[16] = {};
        ::GetClassNameW(hwnd, name, 16);
        if (std::wstring(name) != L"#32770" || !::IsWindowVisible(hwnd) ||
            ::GetWindow(hwnd, GW_OWNER) != s->owner)
          return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t buf[8192] = {};
  ::SendMessageW(hwnd, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buf));
  return buf;
}

// A click of the left mouse button at `x`, `y` in `hwnd`'s client area.
void ClickAt(HWND hwnd, int x, int y) {
  ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void Press(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

// The button `id` of `dialog` pressed, as the dialog hears of it.
void PressInDialog(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

bool SaveScreen(const RECT& area, const std::string& path) {
  return korval::WritePng(path, korval::CaptureScreen(area));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) Fail("usage: korvalener_driver INPUT FILTER GROUPER LANGUAGE BEFORE AFTER REPORT");
  const std::wstring input = korval::WideText(argv[1]);
  const int filter = std::atoi(argv[2]);
  const int grouper = std::atoi(argv[3]);
  const int language = std::atoi(argv[4]);
  failure_picture = argv[6];

  HWND form = WaitFor("Korvalener window", 60, [] {
    HWND hwnd = ::FindWindowW(korval::kFormWindowClass, nullptr);
    return hwnd != nullptr && ::IsWindowVisible(hwnd) ? hwnd : nullptr;
  });
  Pause(500);  // painted
  RECT window;
  ::GetWindowRect(form, &window);
  if (!SaveScreen(window, argv[5])) Fail(std::string("cannot save ") + argv[5]);

  // The input file, through the file dialog.
  Press(Control(form, korval::kOpenBtn));
  HWND dialog = WaitFor("file dialog", 30, [form] { return DialogOf(form); });
  Pause(300);
  HWND types = Descendant(dialog, kFilterCombo);
  if (types == nullptr) Fail("no filter list in the file dialog");
  ::SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(filter - 1), 0);
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFilterCombo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(types));
  HWND name = Descendant(dialog, kFileNameCombo);
  if (name == nullptr) name = Descendant(dialog, kFileNameEdit);
  if (name == nullptr) Fail("no file name field in the file dialog");
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(input.c_str()));
  PressInDialog(dialog, IDOK);
  WaitUntil("file dialog closing", 30, [form] { return DialogOf(form) == nullptr; });
  WaitUntil("chosen file in OpenLabel", 10,
            [form, &input] { return TextOf(Control(form, korval::kOpenLabel)) == input; });

  // The versions: a click on the grouper's item, the language's radio button.
  HWND list = Control(form, korval::kGrouperList);
  const int item_height = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ClickAt(list, 8, grouper * item_height + item_height / 2);
  Press(Descendant(form, korval::RadioItemId(KorvalenerForm(), korval::kSprache, language)));
  Pause(300);

  // The run: "Starten" goes off, and the window answers meanwhile.
  HWND start = Control(form, korval::kStartBtn);
  Press(start);
  bool busy_seen = false;
  bool responsive = true;
  HWND box = WaitFor("message box", 300, [&] {
    if (!::IsWindowEnabled(start)) {
      busy_seen = true;
      DWORD_PTR answer = 0;
      if (::SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) == 0)
        responsive = false;
    }
    return DialogOf(form);
  });
  Pause(500);  // painted
  RECT message_area;
  ::GetWindowRect(box, &message_area);
  RECT both;
  ::GetWindowRect(form, &window);
  ::UnionRect(&both, &window, &message_area);
  if (!SaveScreen(both, argv[6])) Fail(std::string("cannot save ") + argv[6]);

  std::ofstream report(argv[7], std::ios::binary | std::ios::trunc);
  report << "open_label=" << Utf8Text(TextOf(Control(form, korval::kOpenLabel))) << "\n";
  report << "save_label=" << Utf8Text(TextOf(Control(form, korval::kSaveLabel))) << "\n";
  report << "command_line=" << Utf8Text(TextOf(Control(form, korval::kLabel1))) << "\n";
  report << "busy_seen=" << busy_seen << "\nresponsive=" << responsive << "\n";
  for (std::string_view button : {korval::kStartBtn, korval::kBtnViewDest, korval::kBtnViewReport,
                                  korval::kBtnViewWorkbook, korval::kBtnViewFindings}) {
    report << button << "=" << (::IsWindowEnabled(Control(form, button)) ? 1 : 0) << "\n";
  }
  report << "title=" << Utf8Text(TextOf(box)) << "\n";
  std::string message = Utf8Text(TextOf(Descendant(box, kMessageText)));
  for (std::size_t start_of_line = 0; start_of_line <= message.size();) {
    std::size_t end = message.find_first_of("\r\n", start_of_line);
    if (end == std::string::npos) end = message.size();
    report << "message=" << message.substr(start_of_line, end - start_of_line) << "\n";
    start_of_line = end + (message.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  report.close();

  PressInDialog(box, IDOK);
  WaitUntil("message box closing", 30, [form] { return DialogOf(form) == nullptr; });
  ::PostMessageW(form, WM_CLOSE, 0, 0);
  WaitUntil("window closing", 30, [form] { return !::IsWindow(form); });
  return 0;
}
