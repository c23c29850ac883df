// KorvalenerMain: the main window TForm1 of the window program, its Qt face. It creates the
// controls of the form's description (form_layout.h), forwards every choice and click to the
// form's model (form_model.h) and shows what the model says: each control's caption and state,
// and the messages. The model holds every rule of the form and runs the engine.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "frontend/form_layout.h"
#include "frontend/form_model.h"
#include "frontend/korvalener.h"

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
  // start. `dialogs`: the file dialog and message boxes; the platform's when null. `form`: the
  // controls and options to show; it outlives the window.
  TForm1(const QStringList& arguments, const std::string& program_folder,
         std::unique_ptr<TFormDialogs> dialogs, QWidget* parent = nullptr,
         const FormDescription& form = KorvalenerForm());
  // The window as the program shows it: the engine beside the program, the platform's dialogs.
  explicit TForm1(const QStringList& arguments);
  ~TForm1() override;

  // The controls, by their form names (each also the widget's objectName); null when the form's
  // description has no such control.
  TPanel* Panel1;
  QPushButton* StartBtn;
  QPushButton* CheckBtn;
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
  // Beside the form's own controls: the busy indicator while the engine runs, and the buttons
  // beside the result viewer that open the findings file, the case-mix report and its workbook
  // of the last finished run.
  QProgressBar* RunProgress;
  QToolButton* BtnViewFindings;
  QToolButton* BtnViewReport;
  QToolButton* BtnViewWorkbook;

  // The chosen input file; the result file the engine writes for it by default; the engine's
  // folder ending in a folder separator (set at each start); the case-mix report, its workbook
  // and the findings file of the last finished run (empty: none).
  QString InputFileName;
  QString OutputFileName;
  QString ProgramDir;
  QString ReportFileName;
  QString WorkbookFileName;
  QString FindingsFileName;

  // True while the engine runs.
  bool Running() const { return model_->Running(); }

 signals:
  // The engine's run has ended and its outcome has been shown (or a start was refused).
  void RunFinished();

 private:
  void CreateControls();
  void Clicked(const std::string& name);
  void ChooseFile();
  void FinishRun();
  // Shows what the model says of every control.
  void Refresh();
  void Show(const FormMessage& message);
  void SetLabelCaption(QLabel* label, const FormControl& control, const QString& caption);

  std::unique_ptr<TFormDialogs> dialogs_;
  std::unique_ptr<FormModel> model_;
  std::map<std::string, QWidget*, std::less<>> widgets_;
};

// KorvalenerMain (frontend/korvalener.h): also "--screenshot FILE INPUT", which groups INPUT (a
// MEDSTAT file) and saves the window with the outcome's message beside it.

}  // namespace korval
