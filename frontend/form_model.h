// The form of the window program without its window: the state of the form (the input file and
// the filter entry it was chosen with, the item chosen in each list box and radio group, "-df"),
// its rules (the engine's command line, the result file, which buttons take a click, what each
// label shows) and the run (the engine started on a thread of its own beside the window's event
// loop, its outcome judged there). A face (Qt on Linux, Win32 on Windows) creates the controls
// of the form's description, forwards every choice and click here, and after each shows what
// View says of every control and the message it is handed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "frontend/form_layout.h"
#include "frontend/run_launcher.h"
#include "frontend/run_outcome.h"

namespace korval {

// What a face shows of one control.
struct ControlView {
  std::string caption;  // UTF-8
  bool enabled = true;
  bool visible = true;
  int chosen_item = kNoItem;  // list boxes and radio groups
  bool operator==(const ControlView&) const = default;
};

class FormModel {
 public:
  // `form` outlives the model. `arguments`: the program's arguments after its name; when the
  // first is exactly "-df", every engine command line is also written to korvalen.txt in the
  // user's home folder. `program_folder`: the folder that holds the engine; it becomes the
  // current directory at each start.
  FormModel(const FormDescription& form, const std::vector<std::string>& arguments,
            std::string program_folder);
  // Waits for a run that is still going.
  ~FormModel();
  FormModel(const FormModel&) = delete;
  FormModel& operator=(const FormModel&) = delete;

  const FormDescription& Form() const { return form_; }

  // What `control` shows now.
  ControlView View(std::string_view control) const;

  // The user chose item `item` (0-based) of the list box or radio group `control`.
  void ChooseItem(std::string_view control, int item);

  // The file-open dialog: its entries and the one selected when it opens (1-based; the entry a
  // file was last chosen with).
  std::vector<FilterEntry> OpenFilter() const { return FilterEntries(form_.open_filter); }
  int FilterIndex() const { return filter_index_; }
  // The dialog closed with `file` (as the system names it) chosen through entry `filter_index`.
  void FileChosen(const std::string& file, int filter_index);

  // A click on a button whose command is not kOpenFile (the face answers that one with its file
  // dialog and FileChosen). Returns the message to show at once, if any. A click on the start
  // button starts the engine on a thread of its own, one on the check button korvalcheck (for a
  // SpiGes file); when the run has ended `run_ended` is called on that thread, and the face then
  // calls FinishRun on its own.
  std::optional<FormMessage> Click(std::string_view control, std::function<void()> run_ended = {});

  // True while the engine runs.
  bool Running() const { return runner_.joinable(); }
  // The outcome of the run that has ended; the controls show it from now on.
  FormMessage FinishRun();

  // The chosen input file; the result file the engine writes for it by default; the engine's
  // folder ending in a folder separator (set at each start); the command line of the last start;
  // the report, its workbook and the findings file of the last finished run (empty: none). As
  // the system names them.
  const std::string& InputFileName() const { return input_file_; }
  const std::string& OutputFileName() const { return output_file_; }
  const std::string& ProgramDir() const { return program_dir_; }
  const std::string& CommandLine() const { return command_line_; }
  const std::string& ReportFileName() const { return report_file_; }
  const std::string& WorkbookFileName() const { return workbook_file_; }
  const std::string& FindingsFileName() const { return findings_file_; }

  // The engine's command line for the form as it stands.
  std::string BuildCommandLine() const;

 private:
  std::optional<FormMessage> Start(std::function<void()> run_ended);
  std::optional<FormMessage> StartCheck(std::function<void()> run_ended);
  std::optional<FormMessage> OpenInViewer(const std::vector<std::string>& viewer);

  const FormDescription& form_;
  std::string program_folder_;
  bool write_command_file_ = false;
  int filter_index_ = 1;
  std::string input_format_ = "MS";  // the engine's format for the input file (InputFormatOf)
  std::map<std::string, int, std::less<>> chosen_;  // list box or radio group → item
  std::string input_file_;
  std::string output_file_;
  std::string program_dir_;
  std::string command_line_;
  std::string report_file_;
  std::string workbook_file_;
  std::string findings_file_;
  bool result_viewable_ = false;
  std::string run_output_file_;  // the result file of the run that was started last
  RunOutcome outcome_;           // written by the runner, read after it has been joined
  std::thread runner_;
};

}  // namespace korval
