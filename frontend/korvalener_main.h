// KorvalenerMain: the main window TForm1 of the window program. The user picks the input file,
// the cost-weight version, the grouper version and the language of the DRG texts; the start
// button runs the engine once, hidden, waits for it and reports whether a result file was
// written. The form only wires its controls to run_launcher and the engine runner.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <thread>

#include "common/platform.h"

class QGroupBox;
class QProgressBar;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace korval {

class TFormDialogs;
class TOpenDialog;
class TPanel;
class TRadioGroup;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // `arguments`: the program's arguments after its name; when the first is exactly "-df", every
  // engine command line is also written to korvalen.txt in the user's home folder.
  // `program_folder`: the folder that holds the engine; it becomes the current directory at each
  // start. `dialogs`: the file dialog and message boxes; the platform's when null.
  TForm1(const QStringList& arguments, const std::string& program_folder,
         std::unique_ptr<TFormDialogs> dialogs, QWidget* parent = nullptr);
  // The window as the program shows it: the engine beside the program, the platform's dialogs.
  explicit TForm1(const QStringList& arguments);
  ~TForm1() override;

  // The controls, by their form names (each also the widget's objectName).
  TPanel* Panel1;
  QPushButton* StartBtn;
  TPanel* Panel2;
  QGroupBox* GroupBox3;
  QPushButton* OpenBtn;
  QToolButton* BtnviewSource;
  QLabel* OpenLabel;
  QLabel* LabelVersion;
  QGroupBox* GroupBox1;
  QGroupBox* GroupBox4;
  QListWidget* cwList;
  QGroupBox* GroupBox5;
  QListWidget* GrouperList;
  TRadioGroup* Sprache;
  QLabel* Label1;
  QGroupBox* GroupBox2;
  QToolButton* BtnViewDest;
  QLabel* SaveLabel;
  TOpenDialog* OpenDialog1;
  // Beside the form's own controls: the busy indicator while the engine runs, and the button
  // beside the result viewer that opens the case-mix report of the last finished run.
  QProgressBar* RunProgress;
  QToolButton* BtnViewReport;

  // The chosen input file; the result file the engine writes for it by default; the engine's
  // folder ending in a folder separator (set at each start).
  QString InputFileName;
  QString OutputFileName;
  QString ProgramDir;
  // The case-mix report written after the last finished run (empty: none).
  QString ReportFileName;

  // True while the engine runs.
  bool Running() const { return runner_.joinable(); }

 signals:
  // The engine's run has ended and its outcome has been shown.
  void RunFinished();

 public slots:
  void FormCreate();
  void OpenBtnClick();
  void BtnviewSourceClick();
  void BtnViewDestClick();
  void StartBtnClick();
  void BtnViewReportClick();

 private:
  void CreateControls();
  void SetTabOrder();
  void ShowCommandLine(const QString& command_line);
  void OpenInViewer(const QString& file);
  // Shows the outcome of the run that `runner_` waited for.
  void FinishRun(const ProcessEnd& end, const std::string& command_line,
                 const std::string& program_dir, const std::string& result_file);

  std::unique_ptr<TFormDialogs> dialogs_;
  std::string program_folder_;
  bool write_command_file_ = false;
  // The filter entry with which the input file was chosen; it names the input format.
  int chosen_filter_index_ = 1;
  // Waits for the engine, so that the window's event loop goes on meanwhile.
  std::thread runner_;
};

// The program: creates the window and runs until it is closed. Returns the exit code.
// A hidden "--screenshot FILE" saves a picture of the window as it starts, and ends;
// "--screenshot FILE INPUT" groups INPUT (a MEDSTAT file) and saves the window with the outcome's
// message beside it.
int KorvalenerMain(int argc, char** argv);

}  // namespace korval
