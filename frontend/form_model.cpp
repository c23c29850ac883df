#include "frontend/form_model.h"

#include "common/filetool.h"
#include "common/platform.h"
#include "csv/findings_format.h"
#include "frontend/native_text.h"
#include "frontend/text_viewer.h"

namespace korval {

FormModel::FormModel(const FormDescription& form, const std::vector<std::string>& arguments,
                     std::string program_folder)
    : form_(form),
      program_folder_(std::move(program_folder)),
      write_command_file_(!arguments.empty() && arguments.front() == "-df") {
  for (const FormControl& control : form_.controls) {
    if (control.kind != ControlKind::kListBox && control.kind != ControlKind::kRadioGroup) continue;
    const int count = static_cast<int>(control.items.size());
    int item = control.chosen_at_load == kLastItem ? count - 1 : control.chosen_at_load;
    if (item < 0 || item >= count) item = kNoItem;
    chosen_[control.name] = item;
  }
}

FormModel::~FormModel() {
  if (runner_.joinable()) runner_.join();
}

ControlView FormModel::View(std::string_view name) const {
  ControlView view;
  const FormControl* control = form_.Find(name);
  if (control == nullptr) return view;
  view.caption = control->caption;
  view.enabled = control->enabled;
  view.visible = control->visible;
  if (auto chosen = chosen_.find(name); chosen != chosen_.end()) view.chosen_item = chosen->second;

  const bool file_chosen = !input_file_.empty();
  switch (control->command) {
    case FormCommand::kStart:
      view.enabled = file_chosen && !Running();
      break;
    case FormCommand::kCheck:
      // The office's rules read SpiGes files only.
      view.enabled = file_chosen && input_format_ == InputFormatOfFilter(kFilterSpiges) && !Running();
      break;
    case FormCommand::kViewSource:
      view.enabled = file_chosen;
      break;
    case FormCommand::kViewDest:
      view.enabled = result_viewable_;
      break;
    case FormCommand::kViewReport:
      view.enabled = !report_file_.empty();
      break;
    case FormCommand::kViewWorkbook:
      view.enabled = !workbook_file_.empty();
      break;
    case FormCommand::kViewFindings:
      view.enabled = !findings_file_.empty();
      break;
    case FormCommand::kOpenFile:
    case FormCommand::kNone:
      break;
  }
  if (name == kRunProgress) view.visible = Running();
  if (name == kOpenLabel && file_chosen) view.caption = DisplayText(input_file_);
  if (name == kSaveLabel && file_chosen) view.caption = DisplayText(output_file_);
  if (name == kLabel1) view.caption = DisplayText(command_line_);
  return view;
}

void FormModel::ChooseItem(std::string_view name, int item) {
  auto chosen = chosen_.find(name);
  const FormControl* control = form_.Find(name);
  if (chosen == chosen_.end() || control == nullptr) return;
  if (item >= 0 && item < static_cast<int>(control->items.size())) chosen->second = item;
}

void FormModel::FileChosen(const std::string& file, int filter_index) {
  filter_index_ = filter_index;
  input_file_ = file;
  input_format_ = InputFormatOf(file, filter_index);
  output_file_ = DefaultResultFile(file);
  // The buttons of an earlier run's files go off until a run of this file has finished.
  result_viewable_ = false;
  report_file_.clear();
  workbook_file_.clear();
  findings_file_.clear();
}

std::string FormModel::BuildCommandLine() const {
  std::string options;
  for (const FormOption& option : form_.options) {
    const FormControl* control = form_.Find(option.control);
    auto chosen = chosen_.find(option.control);
    if (control == nullptr || chosen == chosen_.end()) continue;
    const int item = chosen->second;
    const std::string_view text =
        item >= 0 ? std::string_view(control->items[static_cast<std::size_t>(item)]) : "";
    options += option.argument(text, item);
  }
  return EngineCommandLine(input_file_, input_format_, options);
}

std::optional<FormMessage> FormModel::Click(std::string_view name,
                                            std::function<void()> run_ended) {
  const FormControl* control = form_.Find(name);
  if (control == nullptr || !View(name).enabled) return std::nullopt;
  switch (control->command) {
    case FormCommand::kStart:
      return Start(std::move(run_ended));
    case FormCommand::kCheck:
      return StartCheck(std::move(run_ended));
    case FormCommand::kViewSource:
      return OpenInViewer(TextViewerCommand(input_file_));
    case FormCommand::kViewDest:
      return OpenInViewer(TextViewerCommand(output_file_));
    case FormCommand::kViewReport:
      return OpenInViewer(ReportViewerCommand(report_file_));
    case FormCommand::kViewWorkbook:
      return OpenInViewer(WorkbookViewerCommand(workbook_file_));
    case FormCommand::kViewFindings:
      return OpenInViewer(TextViewerCommand(findings_file_));
    case FormCommand::kOpenFile:
    case FormCommand::kNone:
      break;
  }
  return std::nullopt;
}

std::optional<FormMessage> FormModel::OpenInViewer(const std::vector<std::string>& viewer) {
  if (StartProcessDetached(viewer)) return std::nullopt;
  return FormMessage{FormMessage::Kind::kError, ViewerErrorMessage(viewer.front())};
}

std::optional<FormMessage> FormModel::Start(std::function<void()> run_ended) {
  if (Running()) return std::nullopt;
  // The engine is found in the program's folder, which is also where it reads its tables.
  SetCurrentDir(program_folder_);
  program_dir_ = WithSeparator(program_folder_);
  command_line_ = BuildCommandLine();
  run_output_file_ = output_file_;

  if (write_command_file_) {
    const std::string path = CommandFilePath();
    if (!WriteCommandFile(path, command_line_)) {
      return FormMessage{FormMessage::Kind::kError, CommandFileErrorMessage(path)};
    }
  }

  // The engine is started hidden and waited for without a time limit on a thread of its own, so
  // that the window stays responsive meanwhile; its outcome (totals, report, findings) is judged
  // there too, and handed to the window's thread by FinishRun.
  // The command line names the engine without a folder; the engine started is the one in the
  // program's folder, never one that the current folder or PATH holds.
  runner_ = std::thread([this, command_line = command_line_, program_dir = program_dir_,
                         result_file = output_file_, run_ended = std::move(run_ended)] {
    std::string error_output;
    const std::string engine = program_dir + std::string(kEngineProgram) + kProgramSuffix;
    const ProcessEnd end = RunProcess(command_line, /*show=*/false, &error_output, engine);
    outcome_ = JudgeRun(end, error_output, command_line, program_dir, result_file);
    if (run_ended) run_ended();
  });
  return std::nullopt;
}

std::optional<FormMessage> FormModel::StartCheck(std::function<void()> run_ended) {
  if (Running()) return std::nullopt;
  // korvalcheck sits beside the engine, with the folder of the rule files.
  SetCurrentDir(program_folder_);
  program_dir_ = WithSeparator(program_folder_);
  const std::string findings_file = CheckFindingsFileNameOf(input_file_);
  command_line_ = CheckCommandLine(input_file_, findings_file);
  run_output_file_ = output_file_;
  // As the engine, korvalcheck is the one in the program's folder, never one the current folder
  // or PATH holds.
  runner_ = std::thread([this, command_line = command_line_, findings_file,
                         program = program_dir_ + std::string(kCheckProgram) + kProgramSuffix,
                         run_ended = std::move(run_ended)] {
    std::string error_output;
    const ProcessEnd end = RunProcess(command_line, /*show=*/false, &error_output, program);
    outcome_ = JudgeCheck(end, error_output, command_line, findings_file);
    if (run_ended) run_ended();
  });
  return std::nullopt;
}

FormMessage FormModel::FinishRun() {
  if (runner_.joinable()) runner_.join();
  if (outcome_.check) {
    // A check opens its findings with the findings button; the result's buttons stay as they are.
    if (!outcome_.findings_file.empty() && run_output_file_ == output_file_) {
      findings_file_ = outcome_.findings_file;
    }
    return outcome_.message;
  }
  // A run that does not finish the grouping changes none of the buttons, nor does one of a file
  // that is no longer the chosen one.
  if (outcome_.result_written && run_output_file_ == output_file_) {
    result_viewable_ = true;
    report_file_ = outcome_.report_file;
    workbook_file_ = outcome_.workbook_file;
    findings_file_ = outcome_.findings_file;
  }
  return outcome_.message;
}

}  // namespace korval
