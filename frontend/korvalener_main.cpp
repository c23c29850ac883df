#include "frontend/korvalener_main.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QEventLoop>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "common/filetool.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "frontend/form_controls.h"
#include "frontend/form_dialogs.h"
#include "frontend/run_launcher.h"
#include "frontend/text_viewer.h"
#include "report/korval_report.h"

namespace korval {

namespace {

// The form's client area: the two panels side by side. With the frame of a standard window
// the form measures 667 by 326.
constexpr int kClientWidth = 659;
constexpr int kClientHeight = 296;

// Places and sizes within the parent: left, top, width, height.
constexpr QRect kPanel1Place{503, 0, 156, 296};
constexpr QRect kStartBtnPlace{16, 16, 120, 25};
constexpr QRect kPanel2Place{0, 0, 503, 296};
constexpr QRect kGroupBox3Place{1, 1, 501, 88};
constexpr QRect kOpenBtnPlace{8, 16, 120, 25};
constexpr QRect kBtnviewSourcePlace{136, 16, 23, 22};
constexpr QRect kOpenLabelPlace{8, 48, 95, 13};
constexpr QRect kLabelVersionPlace{8, 64, 61, 13};
constexpr QRect kGroupBox1Place{1, 89, 501, 160};
constexpr QRect kGroupBox4Place{2, 16, 150, 120};
constexpr QRect kGroupBox5Place{170, 16, 150, 120};
constexpr QRect kSprachePlace{340, 16, 150, 120};
constexpr QRect kLabel1Place{2, 145, 497, 13};
constexpr QRect kGroupBox2Place{1, 249, 501, 46};
constexpr QRect kBtnViewDestPlace{6, 18, 23, 22};
constexpr QRect kSaveLabelPlace{41, 24, 95, 13};
constexpr QRect kRunProgressPlace{16, 50, 120, 10};
constexpr QRect kBtnViewReportPlace{472, 18, 23, 22};

// A list box fills its group box inside the frame and below the caption.
constexpr QMargins kGroupBoxClient{2, 15, 2, 2};
constexpr int kListItemHeight = 13;

// The window's font: "MS Sans Serif" of 10 pixels, or the nearest sans serif the system has.
QFont FormFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(10);
  return font;
}

QString FormCaption() {
  return QString::fromLatin1(std::string(kProgramName) + " " + std::string(kProgramVersion) +
                             "/DLL " + std::string(kProgramDate));
}

const QString kNoFileChosen = QStringLiteral("Keine Datei gewählt");

template <typename T>
T* Named(T* widget, const char* name, const QRect& place) {
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(place);
  return widget;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QRect& place, const QString& caption) {
  auto* label = Named(new QLabel(caption, parent), name, place);
  // File names and command lines are shown as they are, never read as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QListWidget* NewListBox(QGroupBox* box, const char* name, const QStringList& items) {
  auto* list = Named(new QListWidget(box), name, box->rect().marginsRemoved(kGroupBoxClient));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const QString& text : items) {
    auto* item = new QListWidgetItem(text, list);
    item->setSizeHint(QSize(0, kListItemHeight));
  }
  return list;
}

// A label that sizes itself to its caption, never narrower than its place in the form, so that
// a long file name is shown whole whatever the font.
void SetAutoSizedCaption(QLabel* label, const QRect& place, const QString& caption) {
  label->setText(caption);
  label->resize(std::max(place.width(), label->sizeHint().width()), place.height());
}

std::string Bytes(const QString& text) { return QFile::encodeName(text).toStdString(); }
QString FromBytes(const std::string& bytes) { return QFile::decodeName(bytes.c_str()); }

}  // namespace

TForm1::TForm1(const QStringList& arguments, const std::string& program_folder,
               std::unique_ptr<TFormDialogs> dialogs, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs ? std::move(dialogs) : PlatformDialogs()),
      program_folder_(program_folder),
      write_command_file_(!arguments.isEmpty() && arguments.first() == QLatin1String("-df")) {
  setObjectName(QStringLiteral("Form1"));
  setFixedSize(kClientWidth, kClientHeight);
  setFont(FormFont());
  CreateControls();
  SetTabOrder();
  FormCreate();
}

TForm1::TForm1(const QStringList& arguments)
    : TForm1(arguments, korval::ProgramDir(), nullptr, nullptr) {}

TForm1::~TForm1() {
  if (runner_.joinable()) runner_.join();
}

void TForm1::CreateControls() {
  QStyle* look = style();

  Panel1 = Named(new TPanel(this), "Panel1", kPanel1Place);
  StartBtn = Named(new QPushButton(QStringLiteral("&Starten"), Panel1), "StartBtn", kStartBtnPlace);
  StartBtn->setIcon(look->standardIcon(QStyle::SP_MediaPlay));
  StartBtn->setEnabled(false);

  Panel2 = Named(new TPanel(this), "Panel2", kPanel2Place);
  Panel2->SetCaption(QStringLiteral("Panel2"));

  GroupBox3 =
      Named(new QGroupBox(QStringLiteral("Input Datei "), Panel2), "GroupBox3", kGroupBox3Place);
  OpenBtn = Named(new QPushButton(QStringLiteral("&Öffnen"), GroupBox3), "OpenBtn", kOpenBtnPlace);
  OpenBtn->setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
  BtnviewSource = Named(new QToolButton(GroupBox3), "BtnviewSource", kBtnviewSourcePlace);
  BtnviewSource->setIcon(look->standardIcon(QStyle::SP_FileDialogContentsView));
  BtnviewSource->setAutoRaise(true);
  BtnviewSource->setEnabled(false);
  OpenLabel = NewLabel(GroupBox3, "OpenLabel", kOpenLabelPlace, kNoFileChosen);
  SetAutoSizedCaption(OpenLabel, kOpenLabelPlace, kNoFileChosen);
  LabelVersion =
      NewLabel(GroupBox3, "LabelVersion", kLabelVersionPlace, QStringLiteral("LabelVersion"));

  GroupBox1 =
      Named(new QGroupBox(QStringLiteral("Gruppierung "), Panel2), "GroupBox1", kGroupBox1Place);
  GroupBox4 = Named(new QGroupBox(QStringLiteral("Costweight Version"), GroupBox1), "GroupBox4",
                    kGroupBox4Place);
  cwList = NewListBox(GroupBox4, "cwList", {QStringLiteral("6.0")});
  GroupBox5 = Named(new QGroupBox(QStringLiteral("Grouper Version "), GroupBox1), "GroupBox5",
                    kGroupBox5Place);
  GrouperList = NewListBox(GroupBox5, "GrouperList",
                           {QStringLiteral("[1.8]"), QStringLiteral("[1.9]"),
                            QStringLiteral("[1.10]"), QStringLiteral("[1.11]")});
  Sprache = new TRadioGroup(
      QStringLiteral("DRG Texte "),
      {QStringLiteral("keine"), QStringLiteral("deutsch"), QStringLiteral("französisch")},
      GroupBox1);
  Named(Sprache, "Sprache", kSprachePlace);
  Sprache->SetItemIndex(kLanguageNone);
  Label1 = NewLabel(GroupBox1, "Label1", kLabel1Place, QString());
  Label1->setWordWrap(true);

  GroupBox2 =
      Named(new QGroupBox(QStringLiteral("Output Datei "), Panel2), "GroupBox2", kGroupBox2Place);
  BtnViewDest = Named(new QToolButton(GroupBox2), "BtnViewDest", kBtnViewDestPlace);
  BtnViewDest->setIcon(look->standardIcon(QStyle::SP_FileDialogContentsView));
  BtnViewDest->setAutoRaise(true);
  BtnViewDest->setEnabled(false);
  SaveLabel = NewLabel(GroupBox2, "SaveLabel", kSaveLabelPlace, kNoFileChosen);
  SetAutoSizedCaption(SaveLabel, kSaveLabelPlace, kNoFileChosen);

  RunProgress = Named(new QProgressBar(Panel1), "RunProgress", kRunProgressPlace);
  RunProgress->setRange(0, 0);  // busy: the engine tells no progress to the window
  RunProgress->setTextVisible(false);
  RunProgress->hide();
  BtnViewReport = Named(new QToolButton(GroupBox2), "BtnViewReport", kBtnViewReportPlace);
  BtnViewReport->setIcon(look->standardIcon(QStyle::SP_FileDialogInfoView));
  BtnViewReport->setToolTip(QStringLiteral("Bericht öffnen"));
  BtnViewReport->setAutoRaise(true);
  BtnViewReport->setEnabled(false);

  OpenDialog1 = new TOpenDialog(
      QStringLiteral("BFS-Dateien (*.dat)|*.dat|SPG Dateien (*.spi)|*.spi"), dialogs_.get(), this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));

  connect(StartBtn, &QPushButton::clicked, this, &TForm1::StartBtnClick);
  connect(OpenBtn, &QPushButton::clicked, this, &TForm1::OpenBtnClick);
  connect(BtnviewSource, &QToolButton::clicked, this, &TForm1::BtnviewSourceClick);
  connect(BtnViewDest, &QToolButton::clicked, this, &TForm1::BtnViewDestClick);
  connect(BtnViewReport, &QToolButton::clicked, this, &TForm1::BtnViewReportClick);
}

void TForm1::SetTabOrder() {
  // Speed buttons and labels take no focus; the radio group is one stop.
  for (QWidget* w : {static_cast<QWidget*>(BtnviewSource), static_cast<QWidget*>(BtnViewDest),
                     static_cast<QWidget*>(BtnViewReport), static_cast<QWidget*>(Panel1),
                     static_cast<QWidget*>(Panel2)})
    w->setFocusPolicy(Qt::NoFocus);
  // Panel1 (tab 0) before Panel2 (tab 1); within Panel2 the input box, the grouping box (its
  // two lists, then the language), the output box.
  QWidget::setTabOrder(StartBtn, OpenBtn);
  QWidget::setTabOrder(OpenBtn, cwList);
  QWidget::setTabOrder(cwList, GrouperList);
  QWidget* previous = GrouperList;
  for (int i = 0; i < Sprache->Count(); ++i) {
    QWidget::setTabOrder(previous, Sprache->Button(i));
    previous = Sprache->Button(i);
  }
}

void TForm1::FormCreate() {
  setWindowTitle(FormCaption());
  cwList->setCurrentRow(cwList->count() - 1);
  GrouperList->setCurrentRow(GrouperList->count() - 1);
  LabelVersion->clear();
}

void TForm1::OpenBtnClick() {
  if (!OpenDialog1->Execute(this)) return;
  chosen_filter_index_ = OpenDialog1->FilterIndex();
  SetAutoSizedCaption(OpenLabel, kOpenLabelPlace, OpenDialog1->FileName());
  InputFileName = OpenLabel->text();
  OutputFileName = FromBytes(DefaultResultFile(Bytes(InputFileName)));
  SetAutoSizedCaption(SaveLabel, kSaveLabelPlace, OutputFileName);
  BtnviewSource->setEnabled(true);
  StartBtn->setEnabled(!Running());
  BtnViewDest->setEnabled(false);
  BtnViewReport->setEnabled(false);
}

void TForm1::BtnviewSourceClick() { OpenInViewer(OpenLabel->text()); }

void TForm1::BtnViewDestClick() { OpenInViewer(OutputFileName); }

void TForm1::BtnViewReportClick() {
  const std::vector<std::string> opener = ReportViewerCommand(Bytes(ReportFileName));
  if (!StartProcessDetached(opener))
    dialogs_->ShowError(this, FromBytes(ViewerErrorMessage(opener.front())));
}

void TForm1::OpenInViewer(const QString& file) {
  const std::vector<std::string> viewer = TextViewerCommand(Bytes(file));
  if (!StartProcessDetached(viewer))
    dialogs_->ShowError(this, FromBytes(ViewerErrorMessage(viewer.front())));
}

void TForm1::StartBtnClick() {
  if (Running()) return;

  // The engine is found in the program's folder, which is also where it reads its tables.
  SetCurrentDir(program_folder_);
  std::string program_dir = program_folder_;
  if (program_dir.empty() || !IsPathSeparator(program_dir.back())) program_dir += kPathSeparator;
  ProgramDir = FromBytes(program_dir);

  EngineChoice choice;
  choice.input_file = Bytes(InputFileName);
  choice.filter_index = chosen_filter_index_;
  if (QListWidgetItem* item = cwList->currentItem()) choice.cost_weight_item = Bytes(item->text());
  if (QListWidgetItem* item = GrouperList->currentItem()) choice.grouper_item = Bytes(item->text());
  choice.language_index = Sprache->ItemIndex();
  const std::string command_line = EngineCommandLine(choice);
  ShowCommandLine(FromBytes(command_line));

  if (write_command_file_) {
    const std::string path = CommandFilePath();
    if (!WriteCommandFile(path, command_line)) {
      dialogs_->ShowError(this, FromBytes(CommandFileErrorMessage(path)));
      emit RunFinished();
      return;
    }
  }

  // The engine sits in the window program's folder, which the window made current; it is
  // started hidden and waited for without a time limit, on a thread of its own, so that the
  // window stays responsive meanwhile. Its end is handed back to the window's thread.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  StartBtn->setEnabled(false);
  RunProgress->show();
  const std::string result_file = Bytes(SaveLabel->text());
  runner_ = std::thread([this, command_line, program_dir, result_file] {
    const ProcessEnd end = RunProcess(command_line, /*show=*/false);
    QMetaObject::invokeMethod(
        this, [this, end, command_line, program_dir, result_file] {
          FinishRun(end, command_line, program_dir, result_file);
        },
        Qt::QueuedConnection);
  });
}

void TForm1::FinishRun(const ProcessEnd& end, const std::string& command_line,
                       const std::string& program_dir, const std::string& result_file) {
  runner_.join();
  RunProgress->hide();
  StartBtn->setEnabled(true);
  QApplication::restoreOverrideCursor();
  if (!end.started) {
    dialogs_->ShowError(this, FromBytes(GroupererrorMessage(command_line)));
  } else if (!end.exited || end.exit_code != 0) {
    // An engine that stopped on a failure may have written part of a result; it is not reported
    // as a finished grouping.
    dialogs_->ShowError(this, FromBytes(EngineFailedMessage(end, command_line)));
  } else if (!ResultWritten(result_file)) {
    dialogs_->ShowInformation(this, FromBytes(OutputMissingMessage(program_dir)));
  } else {
    // The totals and the report come from the result file; one that does not read as a result
    // file still counts as written, without them.
    std::string message(kFinishedMessage);
    try {
      const ReportTotals totals = ReadReportTotals(result_file);
      const std::string report = ReportFileFor(result_file);
      WriteHtmlReport(result_file, report);
      message = FinishedMessageWithTotals(totals);
      ReportFileName = FromBytes(report);
      BtnViewReport->setEnabled(true);
    } catch (const ReportError&) {
      ReportFileName.clear();
      BtnViewReport->setEnabled(false);
    }
    BtnViewDest->setEnabled(true);
    dialogs_->ShowInformation(this, QString::fromUtf8(message.data(),
                                                      static_cast<qsizetype>(message.size())));
  }
  emit RunFinished();
}

void TForm1::ShowCommandLine(const QString& command_line) {
  // The label keeps its bottom edge and grows upwards as the wrapped line needs.
  Label1->setText(command_line);
  const int height = std::max(kLabel1Place.height(), Label1->heightForWidth(kLabel1Place.width()));
  Label1->setGeometry(kLabel1Place.left(), kLabel1Place.bottom() + 1 - height, kLabel1Place.width(),
                      height);
  Label1->raise();
  Label1->repaint();
}

namespace {

// The dialogs of a picture of a run: the file dialog answers with the given input file, and the
// outcome's message box is shown beside the form without waiting for a click.
class PictureDialogs final : public TFormDialogs {
 public:
  explicit PictureDialogs(QString input) : input_(std::move(input)) {}
  std::optional<FileChoice> OpenFile(QWidget*, const QStringList&, int) override {
    return FileChoice{input_, 1};
  }
  void ShowError(QWidget* parent, const QString& text) override {
    Show(parent, QMessageBox::Critical, QStringLiteral("Fehler"), text);
  }
  void ShowInformation(QWidget* parent, const QString& text) override {
    Show(parent, QMessageBox::Information, QStringLiteral("Information"), text);
  }
  QMessageBox* box() const { return box_.get(); }

 private:
  void Show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box_ = std::make_unique<QMessageBox>(icon, title, shown, QMessageBox::Ok, parent);
    box_->setTextFormat(Qt::PlainText);
    box_->show();
  }
  QString input_;
  std::unique_ptr<QMessageBox> box_;
};

// The form after a run of `input` with its outcome's message beside it, saved to `file`.
int SaveRunPicture(const QString& file, const QString& input) {
  auto dialogs = std::make_unique<PictureDialogs>(input);
  PictureDialogs* shown = dialogs.get();
  TForm1 form(QStringList{}, korval::ProgramDir(), std::move(dialogs));
  form.show();
  form.OpenBtn->click();
  QEventLoop wait;
  QObject::connect(&form, &TForm1::RunFinished, &wait, &QEventLoop::quit);
  form.StartBtn->click();
  if (form.Running()) wait.exec();
  QApplication::processEvents();
  const QPixmap window = form.grab();
  const QPixmap message = shown->box() != nullptr ? shown->box()->grab() : QPixmap();
  QPixmap picture(window.width() + 16 + message.width(), std::max(window.height(), message.height()));
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, window);
  painter.drawPixmap(window.width() + 16, 0, message);
  painter.end();
  return picture.save(file) ? 0 : 1;
}

}  // namespace

int KorvalenerMain(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();

  if (arguments.size() == 2 && arguments.first() == QLatin1String("--screenshot")) {
    TForm1 form(QStringList{});
    form.show();
    QApplication::processEvents();
    return form.grab().save(arguments.at(1)) ? 0 : 1;
  }
  if (arguments.size() == 3 && arguments.first() == QLatin1String("--screenshot")) {
    return SaveRunPicture(arguments.at(1), arguments.at(2));
  }

  TForm1 form(arguments);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    form.move(screen->availableGeometry().center() - form.rect().center());
  form.show();
  return QApplication::exec();
}

}  // namespace korval
