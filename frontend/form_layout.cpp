/*
 * Builds the table that describes the window and answers lookups in it by name. The table is made
 * once, on the first call of KorvalenerForm, and is constant from then on; what changes while the
 * program runs is worked out by FormModel, which starts from the values here. The options at the
 * end of the table tie a list or radio group to a function that turns its chosen item into
 * command-line text.
 */
#include "frontend/form_layout.h"

#include "common/korval_global.h"
#include "frontend/run_launcher.h"

namespace korval {

bool FormControl::TakesFocus() const {
  // Speed buttons are left out, so the viewer buttons are not part of the focus order.
  return kind == ControlKind::kButton || kind == ControlKind::kListBox ||
         kind == ControlKind::kRadioGroup;
}

const FormControl* FormDescription::Find(std::string_view name) const {
  const int index = IndexOf(name);
  // The pointer leads into the vector and holds only as long as controls are neither added nor
  // removed.
  return index < 0 ? nullptr : &controls[static_cast<std::size_t>(index)];
}

int FormDescription::IndexOf(std::string_view name) const {
  // Names are compared exactly, case included, and the first match wins.
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<FilterEntry> FilterEntries(std::string_view filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = filter.find('|', start);
    // At the last part bar is npos, and substr cuts the oversized length at the end of the text.
    // "A|*.a" gives "A" and "*.a"; an empty filter gives one empty part and so no entry.
    parts.emplace_back(filter.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::vector<FilterEntry> entries;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

namespace {

// The cost-weight version as the list shows it, e.g. "6.0".
std::string CostWeightArgument(std::string_view item, int) {
  // The leading blank parts this option from the one before it: "6.0" becomes ' "-cw=6.0"'.
  return " \"-cw=" + std::string(item) + "\"";
}

// "[1.11]" names the grouper version "1.11".
std::string GrouperArgument(std::string_view item, int) {
  // Takes off the first and last character: "[1.11]" has 6, so 4 are kept from position 1. The
  // size check keeps substr from throwing on an empty item, which comes when nothing is chosen.
  std::string_view version = item.size() >= 2 ? item.substr(1, item.size() - 2) : "";
  return " \"-grouper=" + std::string(version) + "\"";
}

// "keine" adds nothing: the engine keeps its default language.
std::string LanguageArgument(std::string_view, int index) {
  // Goes by position, not by text, so the items of "Sprache" must stay in the order of the
  // kLanguage constants.
  if (index == kLanguageGerman) return " -language=D";
  if (index == kLanguageFrench) return " -language=F";
  return "";
}

FormDescription MakeKorvalenerForm() {
  using K = ControlKind;
  const std::string no_file = "Keine Datei gewählt";
  FormDescription form;
  form.caption = std::string(kProgramName) + " " + std::string(kProgramVersion) + "/DLL " +
                 std::string(kProgramDate);
  // The two panels side by side; with the frame of a standard window the form measures 667 by 326.
  form.client_width = 659;
  form.client_height = 296;
  form.font_name = "MS Sans Serif";
  form.font_pixels = 10;
  // The order of the pairs matters: FormModel derives the input format with the help of the
  // 1-based entry number.
  form.open_filter =
      "BFS-Dateien (*.dat)|*.dat|SPG Dateien (*.spi)|*.spi|SpiGes-Dateien (*.xml)|*.xml";

  // Returns a reference into form.controls, which the next add may invalidate by growing the
  // vector; finish setting up a control before adding another.
  auto add = [&form](std::string name, K kind, std::string parent, Place place,
                     std::string caption = {}) -> FormControl& {
    FormControl control;
    control.name = std::move(name);
    control.kind = kind;
    control.parent = std::move(parent);
    control.place = place;
    control.caption = std::move(caption);
    form.controls.push_back(std::move(control));
    return form.controls.back();
  };
  auto button = [&add](std::string name, K kind, std::string parent, Place place,
                       std::string caption, Picture picture, FormCommand command) -> FormControl& {
    FormControl& control = add(std::move(name), kind, std::move(parent), place, std::move(caption));
    control.picture = picture;
    control.command = command;
    return control;
  };

  // The panels meet at 503, and 503 + 156 gives the client width of 659. This panel stands first
  // in the table, which puts its buttons ahead of the others in the focus order.
  add("Panel1", K::kPanel, "", {503, 0, 156, 296});
  button("StartBtn", K::kButton, "Panel1", {16, 16, 120, 25}, "&Starten", Picture::kStart,
         FormCommand::kStart)
      .enabled = false;
  // Hidden at load; FormModel::View shows it while a run is going on.
  add("RunProgress", K::kBusyBar, "Panel1", {16, 50, 120, 10}).visible = false;
  // The office's plausibility rules on a SpiGes file before it is delivered (korvalcheck).
  FormControl& check = button("CheckBtn", K::kButton, "Panel1", {16, 70, 120, 25}, "&Prüfen",
                              Picture::kCheck, FormCommand::kCheck);
  check.enabled = false;
  check.hint = "Plausibilitätsregeln des BFS auf die SpiGes-Datei anwenden";
  // The three group boxes cover this panel from 1 to 295 of its 296 pixels in height (88 + 160 +
  // 46), so its caption stays hidden behind them.
  add("Panel2", K::kPanel, "", {0, 0, 503, 296}, "Panel2");
  add("GroupBox3", K::kGroupBox, "Panel2", {1, 1, 501, 88}, "Input Datei ");
  button("OpenBtn", K::kButton, "GroupBox3", {8, 16, 120, 25}, "&Öffnen", Picture::kOpen,
         FormCommand::kOpenFile);
  button("BtnviewSource", K::kSpeedButton, "GroupBox3", {136, 16, 23, 22}, "", Picture::kView,
         FormCommand::kViewSource)
      .enabled = false;
  add("OpenLabel", K::kLabel, "GroupBox3", {8, 48, 95, 13}, no_file);
  add("LabelVersion", K::kLabel, "GroupBox3", {8, 64, 61, 13});
  add("GroupBox1", K::kGroupBox, "Panel2", {1, 89, 501, 160}, "Gruppierung ");
  add("GroupBox4", K::kGroupBox, "GroupBox1", {2, 16, 150, 120}, "Costweight Version");
  FormControl& cw = add("cwList", K::kListBox, "GroupBox4", {});
  cw.items = {"6.0"};
  cw.chosen_at_load = kLastItem;
  add("GroupBox5", K::kGroupBox, "GroupBox1", {170, 16, 150, 120}, "Grouper Version ");
  FormControl& grouper = add("GrouperList", K::kListBox, "GroupBox5", {});
  grouper.items = {"[1.8]", "[1.9]", "[1.10]", "[1.11]"};
  // FormModel resolves this to count - 1, here item 3, "[1.11]"; a version appended to the list
  // becomes the one chosen at load.
  grouper.chosen_at_load = kLastItem;
  FormControl& language =
      add("Sprache", K::kRadioGroup, "GroupBox1", {340, 16, 150, 120}, "DRG Texte ");
  language.items = {"keine", "deutsch", "französisch"};
  language.chosen_at_load = kLanguageNone;
  // Empty at load; FormModel::View fills it with the command line of the latest run, whose length
  // is why it wraps.
  add("Label1", K::kLabel, "GroupBox1", {2, 145, 497, 13}).word_wrap = true;
  add("GroupBox2", K::kGroupBox, "Panel2", {1, 249, 501, 46}, "Output Datei ");
  button("BtnViewDest", K::kSpeedButton, "GroupBox2", {6, 18, 23, 22}, "", Picture::kView,
         FormCommand::kViewDest)
      .enabled = false;
  add("SaveLabel", K::kLabel, "GroupBox2", {41, 24, 95, 13}, no_file);
  // The three buttons on the right are 23 wide and start 24 apart, at 424, 448 and 472, which
  // leaves one pixel between them.
  FormControl& findings = button("BtnViewFindings", K::kSpeedButton, "GroupBox2", {424, 18, 23, 22},
                                 "", Picture::kFindings, FormCommand::kViewFindings);
  findings.enabled = false;
  findings.hint = "Befunde öffnen";
  // The case-mix report in the browser, and beside it the same figures as a workbook.
  FormControl& report = button("BtnViewReport", K::kSpeedButton, "GroupBox2", {448, 18, 23, 22}, "",
                               Picture::kReport, FormCommand::kViewReport);
  report.enabled = false;
  report.hint = "Bericht öffnen";
  FormControl& workbook = button("BtnViewWorkbook", K::kSpeedButton, "GroupBox2",
                                 {472, 18, 23, 22}, "", Picture::kWorkbook,
                                 FormCommand::kViewWorkbook);
  workbook.enabled = false;
  workbook.hint = "Arbeitsmappe öffnen (Excel)";

  // The names must match controls above, since FormModel::BuildCommandLine skips an option whose
  // control it can't find. With "6.0", "[1.11]" and "deutsch" chosen the texts join to ' "-cw=6.0"
  // "-grouper=1.11" -language=D'.
  form.options = {{"cwList", CostWeightArgument},
                  {"GrouperList", GrouperArgument},
                  {"Sprache", LanguageArgument}};
  return form;
}

}  // namespace

const FormDescription& KorvalenerForm() {
  // A local static is initialised once even if several threads call at the same time, and
  // references to it stay good until the program ends.
  static const FormDescription form = MakeKorvalenerForm();
  return form;
}

}  // namespace korval
