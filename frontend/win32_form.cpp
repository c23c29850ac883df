/*
 * Builds the native window from a form description and keeps it in step with the form's model. A
 * notice from a control reaches Win32Form::Handle, which finds the control's name by its window
 * handle, tells the model what was chosen or clicked, and calls Refresh to copy the model's views
 * back onto the controls. Notices from controls inside boxes get there through BoxProc, which
 * passes them on to the main window. The end of a run comes in as a posted message, so FinishRun
 * is entered from the message loop. The font and the model must outlive the window, since its
 * controls and its procedure use them until it is destroyed.
 */
#include "frontend/win32_form.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include "common/platform.h"
#include "frontend/command_line_answer.h"
#include "frontend/win32_picture.h"

namespace korval {

namespace {

// The window class of the panels, group boxes and radio groups: a box that draws its frame and
// caption and hands its children's notices to the main window.
constexpr wchar_t kBoxClass[] = L"KorvalenerBox";
// WM_APP begins the range Windows leaves to applications, so this number cannot collide with a
// system message. Clicked hands the model a callback that posts it, and Handle answers it with
// FinishRun.
constexpr UINT kRunEnded = WM_APP + 1;
constexpr UINT_PTR kBusyTimer = 1;
constexpr UINT kBusyTick = 100;  // ms
constexpr int kFirstControlId = 1000;
// Radio buttons are numbered in blocks of kRadiosPerGroup, one block per control of the form. The
// item of a group must stay below 32, or its id runs into the next control's block.
constexpr int kFirstRadioId = 5000;
constexpr int kRadiosPerGroup = 32;
// A list box fills its group box inside the frame and below the caption.
constexpr RECT kGroupBoxClient{2, 15, 2, 2};
constexpr int kListItemHeight = 13;
// Radio buttons: room above the first for the caption, below the last, at the left; their height.
constexpr int kRadioTop = 16;
constexpr int kRadioBottom = 4;
constexpr int kRadioLeft = 8;
constexpr int kRadioHeight = 17;
constexpr int kPictureSize = 16;

// One per box window, which owns it: CreateControls allocates it, WM_NCCREATE stores its pointer
// in the window's user data, and WM_NCDESTROY deletes it.
struct BoxData {
  ControlKind kind;
  std::wstring caption;
  // Borrowed from the form, which deletes it after the window is destroyed.
  HFONT font;
};

// Serves both WM_PAINT and WM_PRINTCLIENT, so it draws into whatever device context it is given
// and leaves the font selected there as it was.
void PaintBox(HWND hwnd, HDC dc) {
  const auto* box = reinterpret_cast<const BoxData*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  RECT rc;
  ::GetClientRect(hwnd, &rc);
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  // Without its data the box is still cleared to the button colour, since WM_ERASEBKGND leaves the
  // background to this function.
  if (box == nullptr) return;
  HGDIOBJ old_font = ::SelectObject(dc, box->font);
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  if (box->kind == ControlKind::kPanel) {
    ::DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
    RECT text = rc;
    ::DrawTextW(dc, box->caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, L"Xg", 2, &extent);
    RECT frame = rc;
    frame.top += extent.cy / 2;
    ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!box->caption.empty()) {
      // The caption is drawn after the frame and with an opaque background, which blots out the
      // stretch of edge behind the letters.
      RECT text{6, 0, rc.right - 6, extent.cy};
      ::SetBkMode(dc, OPAQUE);
      ::DrawTextW(dc, box->caption.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  ::SelectObject(dc, old_font);
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The data has to be in place before any painting. The message then goes on to DefWindowProcW,
    // whose result lets the creation continue.
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    // This is the last message a window receives, so nothing can ask for the data after it is
    // deleted.
    case WM_NCDESTROY:
      delete reinterpret_cast<BoxData*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(hwnd, &paint);
      PaintBox(hwnd, dc);
      ::EndPaint(hwnd, &paint);
      return 0;
    }
    // The sender supplies the device context in wparam; BeginPaint would give the window's own one
    // instead.
    case WM_PRINTCLIENT:
      PaintBox(hwnd, reinterpret_cast<HDC>(wparam));
      return 0;
    // Windows sends these to a control's direct parent, which for a control in a box is the box.
    // They are passed on unchanged, so the control's handle in lparam still finds its entry in
    // targets_.
    case WM_COMMAND:
    case WM_DRAWITEM:
      // The main window answers for every control of the form.
      return ::SendMessageW(::GetAncestor(hwnd, GA_ROOT), message, wparam, lparam);
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for messages that arrive before WM_NCCREATE; those take the default path below.
  auto* form = reinterpret_cast<Win32Form*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Only the stored pointer is cleared; the local copy still takes this last message to the form.
  if (message == WM_NCDESTROY) ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  if (form == nullptr) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return form->Handle(hwnd, message, wparam, lparam);
}

void RegisterClasses() {
  // The initialiser of a function's static runs once per process, so a second form does not
  // register the classes again.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW box{};
    box.cbSize = sizeof box;
    box.lpfnWndProc = BoxProc;
    box.hInstance = ::GetModuleHandleW(nullptr);
    box.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    box.lpszClassName = kBoxClass;
    ::RegisterClassExW(&box);
    // The form's class takes over the instance and cursor of the box class and replaces what
    // differs.
    WNDCLASSEXW form = box;
    form.lpfnWndProc = FormProc;
    // A class names a system colour by its index plus one, because zero means no background brush.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    form.lpszClassName = kFormWindowClass;
    ::RegisterClassExW(&form);
    return true;
  }();
  (void)registered;
}

// LR_SHARED leaves the icon with the system, so callers must not destroy it.
HICON SmallSystemIcon(int id) {
  return static_cast<HICON>(::LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, kPictureSize,
                                         kPictureSize, LR_SHARED));
}

// Draws `picture` in the 16 by 16 square at `x`, `y`.
void DrawPicture(HDC dc, Picture picture, int x, int y, bool enabled) {
  // A disabled button's picture keeps its shape and changes its colours to the system's grey tones
  // where it has ink or a coloured fill.
  const COLORREF ink = enabled ? RGB(0, 0, 0) : ::GetSysColor(COLOR_GRAYTEXT);
  HPEN pen = ::CreatePen(PS_SOLID, 1, ink);
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  HBRUSH fill = nullptr;
  switch (picture) {
    case Picture::kStart: {
      fill = ::CreateSolidBrush(enabled ? RGB(0, 0, 0) : ::GetSysColor(COLOR_GRAYTEXT));
      ::SelectObject(dc, fill);
      POINT triangle[] = {{x + 4, y + 2}, {x + 13, y + 8}, {x + 4, y + 14}};
      ::Polygon(dc, triangle, 3);
      break;
    }
    case Picture::kOpen: {
      fill = ::CreateSolidBrush(enabled ? RGB(236, 190, 76) : ::GetSysColor(COLOR_BTNFACE));
      ::SelectObject(dc, fill);
      POINT folder[] = {{x + 1, y + 3},  {x + 6, y + 3},   {x + 7, y + 5},
                        {x + 14, y + 5}, {x + 14, y + 13}, {x + 1, y + 13}};
      ::Polygon(dc, folder, 6);
      break;
    }
    case Picture::kView: {
      fill = ::CreateSolidBrush(RGB(255, 255, 255));
      ::SelectObject(dc, fill);
      POINT page[] = {
          {x + 3, y + 1}, {x + 10, y + 1}, {x + 13, y + 4}, {x + 13, y + 15}, {x + 3, y + 15}};
      ::Polygon(dc, page, 5);
      // Three lines of writing, at 5, 8 and 11 pixels below the top.
      for (int line = 5; line <= 12; line += 3) {
        ::MoveToEx(dc, x + 5, y + line, nullptr);
        ::LineTo(dc, x + 12, y + line);
      }
      break;
    }
    case Picture::kWorkbook: {
      // A sheet of cells: a white page ruled into a header row and columns, the header green.
      fill = ::CreateSolidBrush(RGB(255, 255, 255));
      ::SelectObject(dc, fill);
      ::Rectangle(dc, x + 1, y + 2, x + 15, y + 15);
      // FillRect takes the brush as an argument, so it is never selected into the device context
      // and can be deleted right after use.
      HBRUSH header =
          ::CreateSolidBrush(enabled ? RGB(33, 115, 70) : ::GetSysColor(COLOR_GRAYTEXT));
      RECT band = {x + 2, y + 3, x + 14, y + 6};
      ::FillRect(dc, &band, header);
      ::DeleteObject(header);
      for (int line = 9; line <= 12; line += 3) {
        ::MoveToEx(dc, x + 1, y + line, nullptr);
        ::LineTo(dc, x + 15, y + line);
      }
      // The column lines start at 6, where the header band ends, so the header stays one unbroken
      // strip.
      for (int column = 5; column <= 10; column += 5) {
        ::MoveToEx(dc, x + column, y + 6, nullptr);
        ::LineTo(dc, x + column, y + 15);
      }
      break;
    }
    case Picture::kReport:
    case Picture::kFindings: {
      HICON icon = SmallSystemIcon(picture == Picture::kReport ? 32516 : 32515);
      ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, kPictureSize,
                   kPictureSize, DST_ICON | (enabled ? DSS_NORMAL : DSS_DISABLED));
      break;
    }
    // The thick pen is exchanged for the thin one before it is deleted, since a pen that is still
    // selected must not be deleted.
    case Picture::kCheck: {
      // A tick.
      HPEN thick = ::CreatePen(PS_SOLID, 2, enabled ? RGB(0, 128, 0) : ::GetSysColor(COLOR_GRAYTEXT));
      ::SelectObject(dc, thick);
      ::MoveToEx(dc, x + 2, y + 8, nullptr);
      ::LineTo(dc, x + 6, y + 12);
      ::LineTo(dc, x + 14, y + 3);
      ::SelectObject(dc, pen);
      ::DeleteObject(thick);
      break;
    }
    case Picture::kNone:
      break;
  }
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
  if (fill != nullptr) ::DeleteObject(fill);
}

std::wstring WindowText(HWND hwnd) {
  // One character more than the text, for the NUL that GetWindowTextW writes. The call returns the
  // number of characters copied without that NUL, and the string is cut to it: "abc" needs a
  // buffer of 4 and ends with length 3.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// `text` with "\r" line breaks as a message box breaks lines.
std::wstring MessageBoxText(const std::string& text) {
  // A carriage return gets a line feed behind it, so "a\rb" becomes "a\r\nb"; every other
  // character passes through unchanged.
  std::wstring shown;
  for (wchar_t c : WideText(text)) {
    shown.push_back(c);
    if (c == L'\r') shown.push_back(L'\n');
  }
  return shown;
}

// `wide` in the ANSI code page, as the engine takes its command line; nothing when a character
// has no place there.
std::optional<std::string> NativeFileName(const std::wstring& wide) {
  // The conversion call treats a length of zero as an error, which would make an empty name look
  // like one that cannot be converted.
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  BOOL lost = FALSE;
  // The first call only measures and reports lost characters. Without WC_NO_BEST_FIT_CHARS Windows
  // could put a similar letter in place of a missing one without reporting it, and the name would
  // then mean another file.
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                      nullptr, &lost);
  if (n <= 0 || lost) return std::nullopt;
  std::string native(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, native.data(), n, nullptr,
                        &lost);
  if (lost) return std::nullopt;
  return native;
}

}  // namespace

// Converts in two calls, one to measure and one to fill. The length is passed explicitly, so no
// terminating NUL is counted or needed; empty text returns early because the call refuses a length
// of zero.
std::wstring WideText(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8Text(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // The last two arguments must be null for UTF-8, which has no use for a default character.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// Returns 0 for an unknown name. CreateControls computes the same number from the control's index,
// so the two must change together.
int ControlId(const FormDescription& form, std::string_view name) {
  const int index = form.IndexOf(name);
  return index < 0 ? 0 : kFirstControlId + index;
}

// With the control at index 3 and item 2 the id is 5000 + 3 * 32 + 2 = 5098. The item is not
// checked against the group's size.
int RadioItemId(const FormDescription& form, std::string_view name, int item) {
  const int index = form.IndexOf(name);
  return index < 0 ? 0 : kFirstRadioId + index * kRadiosPerGroup + item;
}

Win32Form::Win32Form(const FormDescription& form, const std::vector<std::string>& arguments,
                     std::string program_folder)
    : model_(std::make_unique<FormModel>(form, arguments, std::move(program_folder))) {
  RegisterClasses();
  // A negative height asks for the height of the characters; a positive one would ask for the
  // whole cell including its leading.
  font_ = ::CreateFontW(-form.font_pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, WideText(form.font_name).c_str());
  // There is no sizing border and no maximise box, so the places in the form description hold for
  // the window's whole life.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  // Starts as the client area the form wants and is widened by the borders and title bar. Its left
  // and top then turn negative, so the outer size is taken as a difference.
  RECT frame{0, 0, form.client_width, form.client_height};
  ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Placed in the middle of the screen.
  const int left = std::max(0, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  // On a screen 1080 high a window of 600 starts at 240; one taller than the screen starts at 0,
  // so that its title bar stays in reach.
  const int top = std::max(0, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  // Handle already receives messages during this call, before window_ has its value, which is why
  // it works with the handle it is passed. The model exists by then, being built in the
  // initialiser list.
  window_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kFormWindowClass, WideText(form.caption).c_str(),
                              style, left, top, width, height, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), this);
  // The controls must exist before Refresh, which looks each one up and also gives the labels
  // their text and size.
  CreateControls();
  Refresh();
}

Win32Form::~Win32Form() {
  // The user may have closed the window already. Destroying it here, with the members still alive,
  // matters because WM_DESTROY comes back to Handle.
  if (::IsWindow(window_)) ::DestroyWindow(window_);
  // The run ends before the model goes; its end is posted to a window that is gone.
  model_.reset();
  if (font_ != nullptr) ::DeleteObject(font_);
}

// Gives null for a name with no window yet, as well as for an unknown one.
HWND Win32Form::Control(std::string_view name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void Win32Form::CreateControls() {
  const FormDescription& form = model_->Form();
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Created ahead of the controls, because each control with a hint registers with it as it is
  // made.
  tooltip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               instance, nullptr);
  for (std::size_t index = 0; index < form.controls.size(); ++index) {
    const FormControl& control = form.controls[index];
    // A parent is found only if it stands before its children in the form's list; otherwise the
    // child is put on the main window.
    HWND parent = control.parent.empty() ? window_ : Control(control.parent);
    if (parent == nullptr) parent = window_;
    RECT place{control.place.left, control.place.top, control.place.left + control.place.width,
               control.place.top + control.place.height};
    // kGroupBoxClient holds four margins, not a rectangle. In a parent with a client area of 200
    // by 100 the control spans 2 to 198 across and 15 to 98 down.
    if (control.FillsParent()) {
      ::GetClientRect(parent, &place);
      place.left += kGroupBoxClient.left;
      place.top += kGroupBoxClient.top;
      place.right -= kGroupBoxClient.right;
      place.bottom -= kGroupBoxClient.bottom;
    }
    const std::wstring caption = WideText(control.caption);
    const wchar_t* window_class = L"STATIC";
    // WS_GROUP on every control ends the group before it, so the arrow keys stay within one set of
    // radio buttons.
    DWORD style = WS_CHILD | WS_GROUP | (control.visible ? WS_VISIBLE : 0);
    DWORD ex_style = 0;
    void* data = nullptr;
    switch (control.kind) {
      case ControlKind::kPanel:
      case ControlKind::kGroupBox:
      case ControlKind::kRadioGroup:
        window_class = kBoxClass;
        style |= WS_CLIPCHILDREN;
        // Lets the Tab key reach the controls inside the box.
        ex_style |= WS_EX_CONTROLPARENT;
        data = new BoxData{control.kind, caption, font_};
        break;
      case ControlKind::kButton:
        window_class = L"BUTTON";
        // An owner-drawn button sends WM_DRAWITEM for its appearance, which ends in DrawButton.
        style |= BS_OWNERDRAW | WS_TABSTOP;
        break;
      case ControlKind::kSpeedButton:
        window_class = L"BUTTON";
        style |= BS_OWNERDRAW;
        break;
      case ControlKind::kLabel:
        style |= SS_NOPREFIX | (control.word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
        break;
      case ControlKind::kListBox:
        window_class = L"LISTBOX";
        // LBS_NOTIFY is what makes the list send LBN_SELCHANGE. LBS_NOINTEGRALHEIGHT keeps the
        // size given here instead of shrinking it to whole lines.
        style |= WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        break;
      case ControlKind::kBusyBar:
        window_class = PROGRESS_CLASSW;
        style |= PBS_SMOOTH;
        break;
    }
    const int id = kFirstControlId + static_cast<int>(index);
    // A label starts without text, so that the first Refresh finds its caption different and sizes
    // it. Created with its caption, it would pass for up to date in SetLabelCaption and never be
    // measured.
    HWND hwnd = ::CreateWindowExW(
        ex_style, window_class, control.kind == ControlKind::kLabel ? L"" : caption.c_str(), style,
        place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, data);
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    controls_[control.name] = hwnd;
    targets_[hwnd] = Target{control.name, kNoItem};

    if (control.kind == ControlKind::kListBox) {
      for (const std::string& item : control.items)
        ::SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(item).c_str()));
      ::SendMessageW(hwnd, LB_SETITEMHEIGHT, 0, kListItemHeight);
    }
    if (control.kind == ControlKind::kRadioGroup && !control.items.empty()) {
      // Each item gets an equal share of the box's height, its button centred in that share.
      const int count = static_cast<int>(control.items.size());
      // A box 100 high with three items gives shares of (100 - 16 - 4) / 3 = 26; a button sits (26
      // - 17) / 2 = 4 below the top of its share, so the buttons start at 20, 46 and 72.
      const int share = (control.place.height - kRadioTop - kRadioBottom) / count;
      for (int i = 0; i < count; ++i) {
        // BS_RADIOBUTTON does not check itself on a click. The mark is set by Refresh from the
        // model alone, so the buttons cannot drift away from it.
        HWND radio = ::CreateWindowExW(
            0, L"BUTTON", WideText(control.items[static_cast<std::size_t>(i)]).c_str(),
            WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
            kRadioLeft, kRadioTop + i * share + (share - kRadioHeight) / 2,
            control.place.width - 2 * kRadioLeft, kRadioHeight, hwnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(RadioItemId(form, control.name, i))),
            instance, nullptr);
        ::SendMessageW(radio, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        targets_[radio] = Target{control.name, i};
      }
    }
    if (control.kind == ControlKind::kBusyBar)
      ::SendMessageW(hwnd, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    if (!control.hint.empty() && tooltip_ != nullptr) {
      std::wstring hint = WideText(control.hint);
      TOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      // TTF_IDISHWND says that uId is a window handle, and TTF_SUBCLASS lets the tooltip watch
      // that window's mouse messages itself, so the message loop need not relay them.
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = window_;
      tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
      tool.lpszText = hint.data();
      ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
}

// To be called after every change of the model. Most settings are compared first, so that an
// unchanged control is not repainted; the messages that set a choice send no notice back, so this
// does not call itself in a circle.
void Win32Form::Refresh() {
  for (const FormControl& control : model_->Form().controls) {
    HWND hwnd = Control(control.name);
    const ControlView view = model_->View(control.name);
    if ((::IsWindowEnabled(hwnd) != FALSE) != view.enabled) ::EnableWindow(hwnd, view.enabled);
    // The style bit tells the control's own state. IsWindowVisible would also depend on its
    // parents and would say hidden for every control before the main window is first shown.
    const bool shown = (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != view.visible) ::ShowWindow(hwnd, view.visible ? SW_SHOWNA : SW_HIDE);
    switch (control.kind) {
      case ControlKind::kLabel:
        SetLabelCaption(hwnd, control, WideText(view.caption));
        break;
      case ControlKind::kListBox:
        if (static_cast<int>(::SendMessageW(hwnd, LB_GETCURSEL, 0, 0)) != view.chosen_item)
          ::SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(view.chosen_item), 0);
        break;
      case ControlKind::kRadioGroup:
        for (int i = 0; i < static_cast<int>(control.items.size()); ++i) {
          HWND radio = ::GetDlgItem(hwnd, RadioItemId(model_->Form(), control.name, i));
          ::SendMessageW(radio, BM_SETCHECK, i == view.chosen_item ? BST_CHECKED : BST_UNCHECKED,
                         0);
        }
        break;
      case ControlKind::kBusyBar:
        // The timer is touched only when the bar appears or goes, so repeated calls during a run
        // neither restart nor duplicate it.
        if (view.visible != busy_timer_) {
          busy_timer_ = view.visible;
          if (busy_timer_) {
            ::SetTimer(window_, kBusyTimer, kBusyTick, nullptr);
          } else {
            ::KillTimer(window_, kBusyTimer);
          }
        }
        break;
      default:
        break;
    }
  }
}

void Win32Form::SetLabelCaption(HWND label, const FormControl& control,
                                const std::wstring& caption) {
  // An empty caption is not skipped: a new label is empty too and still has to be given its size.
  if (WindowText(label) == caption && !caption.empty()) return;
  ::SetWindowTextW(label, caption.c_str());
  const Place& place = control.place;
  // A label's device context starts with the system font, so the form's font is selected to
  // measure what will be shown.
  HDC dc = ::GetDC(label);
  HGDIOBJ old_font = ::SelectObject(dc, font_);
  if (control.word_wrap) {
    // The label keeps its bottom edge and grows upwards as the wrapped line needs, above the
    // controls it then covers.
    RECT need{0, 0, place.width, 0};
    ::DrawTextW(dc, caption.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // A label at top 100 with height 13 whose text needs 39 moves to top 100 + 13 - 39 = 74, and
    // its bottom stays at 113. Shorter text later brings it back to its own place.
    const int height = std::max(place.height, static_cast<int>(need.bottom));
    ::SetWindowPos(label, HWND_TOP, place.left, place.top + place.height - height, place.width,
                   height, 0);
    ::UpdateWindow(label);
  } else {
    // A label sizes itself to its caption, never narrower than its place in the form.
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    ::SetWindowPos(label, nullptr, 0, 0, std::max(place.width, static_cast<int>(extent.cx) + 4),
                   place.height, SWP_NOMOVE | SWP_NOZORDER);
  }
  ::SelectObject(dc, old_font);
  ::ReleaseDC(label, dc);
}

LRESULT Win32Form::Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      // For a control's notice lparam is the control's handle. Anything not in targets_ falls
      // through to the default handling.
      auto target = targets_.find(reinterpret_cast<HWND>(lparam));
      if (target == targets_.end()) break;
      const Target& what = target->second;
      const UINT notice = HIWORD(wparam);
      // Radio buttons and push buttons send the same notice; only the item kept in the target
      // tells them apart, so this test has to come first.
      if (notice == BN_CLICKED && what.item != kNoItem) {
        model_->ChooseItem(what.name, what.item);
        Refresh();
      } else if (notice == BN_CLICKED) {
        Clicked(what.name);
      } else if (notice == LBN_SELCHANGE) {
        model_->ChooseItem(what.name,
                           static_cast<int>(::SendMessageW(target->first, LB_GETCURSEL, 0, 0)));
        Refresh();
      }
      return 0;
    }
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case kRunEnded:
      FinishRun();
      return 0;
    case WM_TIMER:
      if (wparam == kBusyTimer) {
        // Runs through 0, 5, up to 100 and then 0 again: 21 steps of 100 ms, about two seconds a
        // sweep.
        busy_position_ = (busy_position_ + 5) % 105;
        ::SendMessageW(Control(kRunProgress), PBM_SETPOS, static_cast<WPARAM>(busy_position_), 0);
      }
      return 0;
    case WM_SETCURSOR:
      // Controls offer this message to their parent first, so the wait cursor also holds over
      // them. TRUE stops them from setting their own.
      if (model_->Running()) {
        ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      ::DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      ::KillTimer(hwnd, kBusyTimer);
      // Set by KorvalenerMain for the interactive window only; a form used otherwise closes
      // without ending its thread's message loop.
      if (quit_on_close) ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Form::DrawButton(const DRAWITEMSTRUCT& item) {
  auto target = targets_.find(item.hwndItem);
  if (target == targets_.end()) return;
  // The names in targets_ come from this same form, so the search finds the control.
  const FormControl* control = model_->Form().Find(target->second.name);
  HDC dc = item.hDC;
  RECT rc = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  if (control->kind == ControlKind::kSpeedButton) {
    // Flat, as a speed button is, until it is pressed.
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    if (pressed) ::DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
  } else {
    ::DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  }
  // A pressed button's contents move one pixel right and down.
  const int offset = pressed ? 1 : 0;
  const int picture_top = (rc.top + rc.bottom - kPictureSize) / 2 + offset;
  const std::wstring caption = WideText(control->caption);
  if (caption.empty()) {
    DrawPicture(dc, control->picture, (rc.left + rc.right - kPictureSize) / 2 + offset, picture_top,
                enabled);
  } else {
    // The picture and the caption side by side in the middle of the button.
    HGDIOBJ old_font = ::SelectObject(dc, font_);
    // DT_CALCRECT draws nothing and returns the caption's size in this rectangle.
    RECT text{0, 0, 0, 0};
    ::DrawTextW(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
    const int picture = control->picture == Picture::kNone ? 0 : kPictureSize + 4;
    // In a button 100 wide with a caption of 40, the picture and its gap take 20, so the picture
    // starts at (100 - 20 - 40) / 2 = 20 and the text at 40.
    const int left = (rc.left + rc.right - picture - text.right) / 2 + offset;
    if (picture > 0) DrawPicture(dc, control->picture, left, picture_top, enabled);
    RECT place{left + picture, rc.top + offset, rc.right, rc.bottom + offset};
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    ::DrawTextW(dc, caption.c_str(), -1, &place, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old_font);
  }
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = rc;
    ::InflateRect(&focus, -4, -4);
    ::DrawFocusRect(dc, &focus);
  }
}

void Win32Form::Clicked(std::string_view name) {
  const FormControl* control = model_->Form().Find(name);
  if (control == nullptr) return;
  if (control->command == FormCommand::kOpenFile) {
    ChooseFile();
    return;
  }
  // The callback captures the handle by value, not the form. It posts instead of calling
  // FinishRun, so whichever thread calls it, the end is handled by the window's own message loop.
  HWND window = window_;
  const std::optional<FormMessage> message =
      model_->Click(name, [window] { ::PostMessageW(window, kRunEnded, 0, 0); });
  // The controls show the new state before a message box holds up this function.
  Refresh();
  if (message) Show(*message);
}

std::optional<std::pair<std::wstring, int>> Win32Form::SystemFileDialog() {
  // The filter as the dialog takes it: description and pattern, each ended by a NUL, and one more.
  std::wstring filter;
  for (const FilterEntry& entry : model_->OpenFilter()) {
    // Two entries give "description, NUL, pattern, NUL" twice, and the NUL added after the loop
    // marks the end of the list.
    filter += WideText(entry.description);
    filter.push_back(L'\0');
    filter += WideText(entry.pattern);
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  // All NULs, so the dialog opens with no file name filled in. The size leaves room for paths far
  // beyond MAX_PATH.
  std::wstring file(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  // Counted from 1. The dialog overwrites it with the entry in use when the user confirms, and
  // that value is returned with the name.
  dialog.nFilterIndex = static_cast<DWORD>(model_->FilterIndex());
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  // OFN_NOCHANGEDIR keeps browsing from changing the process's current folder, on which relative
  // names depend.
  dialog.Flags =
      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // False for a cancelled dialog and for a failed one alike; both leave the model untouched.
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  file.resize(std::wcslen(file.c_str()));
  return std::make_pair(file, static_cast<int>(dialog.nFilterIndex));
}

void Win32Form::ChooseFile() {
  // When choose_file is set it stands in for the system's dialog and returns the same pair of name
  // and filter entry.
  const std::optional<std::pair<std::wstring, int>> chosen =
      choose_file ? choose_file() : SystemFileDialog();
  if (!chosen) return;
  const std::optional<std::string> native = NativeFileName(chosen->first);
  // The model never hears of a name that cannot be converted, so the earlier choice stays in
  // force.
  if (!native) {
    Show({FormMessage::Kind::kError, UnusableFileNameMessage(Utf8Text(chosen->first))});
    return;
  }
  model_->FileChosen(*native, chosen->second);
  Refresh();
}

void Win32Form::FinishRun() {
  // A posted end with no run going on does nothing.
  if (!model_->Running()) return;
  const FormMessage message = model_->FinishRun();
  // Comes before the message box, so the controls no longer show a run while the box waits.
  Refresh();
  // The wait cursor gives way at once, not at the next move of the mouse.
  POINT cursor;
  if (::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) != nullptr)
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  Show(message);
}

void Win32Form::Show(const FormMessage& message) {
  // When show_message is set it takes the message in place of the modal box, and nothing waits for
  // the user.
  if (show_message) {
    show_message(message);
    return;
  }
  UINT icon = MB_ICONINFORMATION;
  if (message.kind == FormMessage::Kind::kError) icon = MB_ICONERROR;
  if (message.kind == FormMessage::Kind::kWarning) icon = MB_ICONWARNING;
  ::MessageBoxW(window_, MessageBoxText(message.text).c_str(),
                WideText(MessageTitle(message.kind)).c_str(), MB_OK | icon);
}

int KorvalenerMain(int argc, char** argv) {
  // Leaves out the program's name, and copes with an argument count of zero.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  int answered = 0;
  if (AnswerCommandLine(arguments, answered)) return answered;
  // Needs exactly the option and a file name; with any other count the arguments go to the form as
  // they are.
  const bool screenshot = arguments.size() == 2 && arguments[0] == "--screenshot";
  // For a picture the form gets no arguments, so neither the option nor the picture's name is
  // taken for input.
  Win32Form form(KorvalenerForm(), screenshot ? std::vector<std::string>{} : arguments,
                 korval::ProgramDir());
  if (screenshot) {
    ::ShowWindow(form.Window(), SW_SHOWNORMAL);
    ::UpdateWindow(form.Window());
    return SaveWindowPicture(form.Window(), arguments[1]) ? 0 : 1;
  }
  form.quit_on_close = true;
  ::ShowWindow(form.Window(), SW_SHOWNORMAL);
  ::UpdateWindow(form.Window());
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Handles Tab and the arrow keys between controls. A message it has taken is already
    // dispatched and must not be dispatched again.
    if (::IsDialogMessageW(form.Window(), &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace korval
