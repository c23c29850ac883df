// The window's form as every face lays it out: each control with its kind, parent, place,
// caption, items and settings at load, and the choices of the form that reach the engine's
// command line. The Qt face (korvalener_main.cpp) and the Win32 face (win32_form.cpp) create
// their controls from this table alone, so a control or an option added here appears in both.
//
// Texts are UTF-8; "&" in a caption marks the access key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korval {

enum class ControlKind {
  kPanel,        // a raised panel, its caption in the middle where no child covers it
  kButton,       // a push button with a picture and a caption
  kSpeedButton,  // a small flat button with a picture only
  kLabel,
  kGroupBox,
  kListBox,     // one line per item; one item chosen
  kRadioGroup,  // a group box of radio buttons, one per item; one item chosen
  kBusyBar,     // shows that the engine is running
};

// The pictures of the buttons; each face draws them from its toolkit's own stock.
enum class Picture { kNone, kStart, kOpen, kView, kReport, kWorkbook, kFindings, kCheck };

// What a click on a button does.
enum class FormCommand {
  kNone,
  kOpenFile,      // the file-open dialog, then FormModel::FileChosen
  kStart,         // runs the engine
  kCheck,         // runs korvalcheck on the chosen SpiGes file
  kViewSource,    // the input file in the text viewer
  kViewDest,      // the result file in the text viewer
  kViewReport,    // the case-mix report in the browser
  kViewWorkbook,  // the case-mix workbook in the spreadsheet program
  kViewFindings,  // the findings file in the text viewer
};

// Left, top, width and height in pixels within the parent.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Place&) const = default;
};

// No item chosen.
inline constexpr int kNoItem = -1;
// Chosen at load: the last item of the list.
inline constexpr int kLastItem = -2;

struct FormControl {
  std::string name;  // the form's name for it, e.g. "StartBtn"
  ControlKind kind = ControlKind::kLabel;
  std::string parent;  // the control it sits in; empty: the form
  Place place;         // all 0: fills its parent inside the frame (a list box in its group box)
  std::string caption;
  std::vector<std::string> items;  // lines of a list box, buttons of a radio group
  int chosen_at_load = kNoItem;    // item of a list box or radio group, or kLastItem
  bool enabled = true;             // at load
  bool visible = true;             // at load
  bool word_wrap = false;          // a label that breaks its caption into lines
  Picture picture = Picture::kNone;
  std::string hint;  // shown when the pointer rests on it
  FormCommand command = FormCommand::kNone;

  bool FillsParent() const { return place == Place{}; }
  // Buttons, list boxes and radio groups take the focus, in the order of the table.
  bool TakesFocus() const;
};

// A choice of the form that adds an argument to the engine's command line: the item chosen in
// `control` (a list box or radio group) gives the text appended to the line, the blank before it
// included; an empty text adds nothing.
struct FormOption {
  std::string control;
  std::string (*argument)(std::string_view item, int item_index);
};

struct FormDescription {
  std::string caption;  // the window's title
  int client_width = 0;
  int client_height = 0;
  std::string font_name;
  int font_pixels = 0;
  // The file-open dialog's filter: pairs of description and pattern, joined by "|".
  std::string open_filter;
  std::vector<FormControl> controls;  // parents before their children
  std::vector<FormOption> options;    // in the order of the command line

  // The control named `name`; null when the form has none.
  const FormControl* Find(std::string_view name) const;
  // Position of `name` in `controls`; -1 when the form has none.
  int IndexOf(std::string_view name) const;
};

// The entries of a file-open dialog's filter.
struct FilterEntry {
  std::string description;  // e.g. "BFS-Dateien (*.dat)"
  std::string pattern;      // e.g. "*.dat"
};
std::vector<FilterEntry> FilterEntries(std::string_view filter);

// Names of the controls that the form's rules speak of.
inline constexpr std::string_view kStartBtn = "StartBtn";
inline constexpr std::string_view kCheckBtn = "CheckBtn";
inline constexpr std::string_view kRunProgress = "RunProgress";
inline constexpr std::string_view kOpenBtn = "OpenBtn";
inline constexpr std::string_view kBtnviewSource = "BtnviewSource";
inline constexpr std::string_view kOpenLabel = "OpenLabel";
inline constexpr std::string_view kLabel1 = "Label1";
inline constexpr std::string_view kBtnViewDest = "BtnViewDest";
inline constexpr std::string_view kSaveLabel = "SaveLabel";
inline constexpr std::string_view kBtnViewReport = "BtnViewReport";
inline constexpr std::string_view kBtnViewWorkbook = "BtnViewWorkbook";
inline constexpr std::string_view kBtnViewFindings = "BtnViewFindings";
inline constexpr std::string_view kCwList = "cwList";
inline constexpr std::string_view kGrouperList = "GrouperList";
inline constexpr std::string_view kSprache = "Sprache";

// The window of Korvalener: the form TForm1.
const FormDescription& KorvalenerForm();

}  // namespace korval
