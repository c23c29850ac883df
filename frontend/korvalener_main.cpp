/*
 * Builds the Qt window from a form description and keeps it in step with a FormModel. TForm1
 * creates one widget per described control, passes choices and clicks to the model by control
 * name, and copies the model's view back into the widgets in Refresh. A run started by Clicked
 * ends on the model's own thread; its end is queued to the window's thread, where FinishRun
 * collects the outcome, shows it and then emits RunFinished. KorvalenerMain answers plain command
 * line questions first, then either saves a picture of the window or enters the event loop.
 */
#include "frontend/korvalener_main.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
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

#include "common/platform.h"
#include "frontend/command_line_answer.h"
#include "frontend/form_controls.h"
#include "frontend/form_dialogs.h"

namespace korval {

namespace {

// A list box fills its group box inside the frame and below the caption.
constexpr QMargins kGroupBoxClient{2, 15, 2, 2};
// Row height in pixels; it is given to each list item so that the font does not decide how many
// rows fit.
constexpr int kListItemHeight = 13;

// The window's font: the form's font, or the nearest sans serif the system has.
QFont FormFont(const FormDescription& form) {
  QFont font(QString::fromStdString(form.font_name));
  font.setStyleHint(QFont::SansSerif);
  // Pixels rather than points: the controls' places are pixels too, so text and layout keep their
  // proportion whatever the screen's resolution setting.
  font.setPixelSize(form.font_pixels);
  return font;
}

// Takes UTF-8 with its explicit length. File names go through Bytes and FromBytes instead, which
// use the encoding the system has for names.
QString Text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
QRect Rect(const Place& p) { return QRect(p.left, p.top, p.width, p.height); }
std::string Bytes(const QString& text) { return QFile::encodeName(text).toStdString(); }
QString FromBytes(const std::string& bytes) { return QFile::decodeName(bytes.c_str()); }

// Takes the icons from the widget style, so that no image files are needed. Picture::kNone leaves
// the switch and gives a null icon, which a button shows as no icon.
QIcon PictureIcon(QStyle* look, Picture picture) {
  switch (picture) {
    case Picture::kStart:
      return look->standardIcon(QStyle::SP_MediaPlay);
    case Picture::kOpen:
      return look->standardIcon(QStyle::SP_DialogOpenButton);
    case Picture::kView:
      return look->standardIcon(QStyle::SP_FileDialogContentsView);
    case Picture::kReport:
      return look->standardIcon(QStyle::SP_FileDialogInfoView);
    case Picture::kWorkbook:
      return look->standardIcon(QStyle::SP_FileDialogDetailedView);
    case Picture::kFindings:
      return look->standardIcon(QStyle::SP_MessageBoxWarning);
    case Picture::kCheck:
      return look->standardIcon(QStyle::SP_DialogApplyButton);
    case Picture::kNone:
      break;
  }
  return {};
}

template <typename T>
T* Widget(const std::map<std::string, QWidget*, std::less<>>& widgets, std::string_view name) {
  // find, unlike operator[], adds no null entry for an unknown name. The result is null both for a
  // missing name and for a widget of another type.
  auto it = widgets.find(name);
  return it == widgets.end() ? nullptr : qobject_cast<T*>(it->second);
}

}  // namespace

// The order matters: the model must exist before CreateControls reads its form, and the widgets
// must exist before Refresh writes to them. Null `dialogs` selects the platform's own. The public
// widget pointers have no value until CreateControls has run.
TForm1::TForm1(const QStringList& arguments, const std::string& program_folder,
               std::unique_ptr<TFormDialogs> dialogs, QWidget* parent, const FormDescription& form)
    : QWidget(parent), dialogs_(dialogs ? std::move(dialogs) : PlatformDialogs()) {
  std::vector<std::string> args;
  for (const QString& argument : arguments) args.push_back(Bytes(argument));
  model_ = std::make_unique<FormModel>(form, args, program_folder);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(form.caption));
  setFixedSize(form.client_width, form.client_height);
  setFont(FormFont(form));
  CreateControls();
  Refresh();
}

// ProgramDir is qualified because the class has a member of the same name, which would hide the
// function here.
TForm1::TForm1(const QStringList& arguments)
    : TForm1(arguments, korval::ProgramDir(), nullptr, nullptr) {}

// Closing the window during a run blocks here, since the model's destructor waits for the runner.
// The run's callback captures this object, which therefore has to be alive until that wait is
// over. A FinishRun still queued then is dropped by Qt together with the object.
TForm1::~TForm1() {
  // The run ends before the window goes: its end is handed to this object.
  model_.reset();
}

// Works in three steps: create the widgets in table order, chain the tab stops, then look up the
// named pointers. Qt's parent relation owns the widgets; widgets_ and the public pointers only
// refer to them.
void TForm1::CreateControls() {
  QStyle* look = style();
  for (const FormControl& control : model_->Form().controls) {
    QWidget* parent = this;
    // A parent is found only if it stands earlier in the table than its children; a control whose
    // parent is not yet known is placed directly on the window.
    if (auto it = widgets_.find(control.parent); it != widgets_.end()) parent = it->second;
    const QString caption = Text(control.caption);
    const std::string name = control.name;
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::kPanel: {
        auto* panel = new TPanel(parent);
        panel->SetCaption(caption);
        widget = panel;
        break;
      }
      case ControlKind::kButton: {
        auto* button = new QPushButton(caption, parent);
        button->setIcon(PictureIcon(look, control.picture));
        // The name is captured by value, since the local copy is gone when the click comes.
        connect(button, &QPushButton::clicked, this, [this, name] { Clicked(name); });
        widget = button;
        break;
      }
      case ControlKind::kSpeedButton: {
        auto* button = new QToolButton(parent);
        button->setIcon(PictureIcon(look, control.picture));
        button->setAutoRaise(true);
        // A click leaves the keyboard focus where it was, for example in a list box.
        button->setFocusPolicy(Qt::NoFocus);
        if (!control.hint.empty()) button->setToolTip(Text(control.hint));
        connect(button, &QToolButton::clicked, this, [this, name] { Clicked(name); });
        widget = button;
        break;
      }
      case ControlKind::kLabel: {
        auto* label = new QLabel(caption, parent);
        // File names and command lines are shown as they are, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(control.word_wrap);
        widget = label;
        break;
      }
      case ControlKind::kGroupBox:
        widget = new QGroupBox(caption, parent);
        break;
      case ControlKind::kListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // An item constructed with its list as parent appends itself and belongs to the list. Only
        // the height of the size hint matters here.
        for (const std::string& item : control.items)
          (new QListWidgetItem(Text(item), list))->setSizeHint(QSize(0, kListItemHeight));
        // Connected after the items are in, so that filling the list sends no choice to the model.
        connect(list, &QListWidget::currentRowChanged, this,
                [this, name](int row) { model_->ChooseItem(name, row); });
        widget = list;
        break;
      }
      case ControlKind::kRadioGroup: {
        QStringList items;
        for (const std::string& item : control.items) items << Text(item);
        auto* group = new TRadioGroup(caption, items, parent);
        for (int i = 0; i < group->Count(); ++i) {
          // One change of choice toggles two buttons, the old one off and the new one on. Only the
          // one going on is forwarded, so the model gets a single ChooseItem.
          connect(group->Button(i), &QRadioButton::toggled, this, [this, name, i](bool on) {
            if (on) model_->ChooseItem(name, i);
          });
        }
        widget = group;
        break;
      }
      case ControlKind::kBusyBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 0);  // busy: the engine tells no progress to the window
        bar->setTextVisible(false);
        widget = bar;
        break;
      }
    }
    widget->setObjectName(QString::fromStdString(name));
    // A filling control is measured against its parent, whose geometry was set in an earlier pass
    // of this loop. In a group box of 100 by 80 the client margins leave a list at (2, 15) of 96
    // by 63.
    widget->setGeometry(control.FillsParent() ? parent->rect().marginsRemoved(kGroupBoxClient)
                                              : Rect(control.place));
    if (!control.TakesFocus()) widget->setFocusPolicy(Qt::NoFocus);
    // Hidden explicitly, so that showing the window does not reveal it; Refresh shows it once the
    // model's view says visible.
    if (!control.visible) widget->hide();
    widgets_[name] = widget;
  }
  // Tab order: the order of the table; a radio group is one stop per button.
  QWidget* previous = nullptr;
  // A second pass, because setTabOrder needs both widgets to exist.
  for (const FormControl& control : model_->Form().controls) {
    if (!control.TakesFocus()) continue;
    QWidget* widget = widgets_[control.name];
    std::vector<QWidget*> stops{widget};
    if (auto* group = qobject_cast<TRadioGroup*>(widget)) {
      stops.clear();
      for (int i = 0; i < group->Count(); ++i) stops.push_back(group->Button(i));
    }
    for (QWidget* stop : stops) {
      // Each call links one neighbouring pair, so the pairs must come in order. For a list A, a
      // radio group with buttons b0 and b1, and a button C they are A-b0, b0-b1 and b1-C.
      if (previous != nullptr) QWidget::setTabOrder(previous, stop);
      previous = stop;
    }
  }

  // These names must match those in the form's description exactly; a name it lacks leaves its
  // pointer null, so code that uses a pointer with another form has to check it.
  Panel1 = Widget<TPanel>(widgets_, "Panel1");
  StartBtn = Widget<QPushButton>(widgets_, kStartBtn);
  CheckBtn = Widget<QPushButton>(widgets_, kCheckBtn);
  Panel2 = Widget<TPanel>(widgets_, "Panel2");
  GroupBox3 = Widget<QGroupBox>(widgets_, "GroupBox3");
  OpenBtn = Widget<QPushButton>(widgets_, kOpenBtn);
  BtnviewSource = Widget<QToolButton>(widgets_, kBtnviewSource);
  OpenLabel = Widget<QLabel>(widgets_, kOpenLabel);
  LabelVersion = Widget<QLabel>(widgets_, "LabelVersion");
  GroupBox1 = Widget<QGroupBox>(widgets_, "GroupBox1");
  GroupBox4 = Widget<QGroupBox>(widgets_, "GroupBox4");
  cwList = Widget<QListWidget>(widgets_, kCwList);
  GroupBox5 = Widget<QGroupBox>(widgets_, "GroupBox5");
  GrouperList = Widget<QListWidget>(widgets_, kGrouperList);
  Sprache = Widget<TRadioGroup>(widgets_, kSprache);
  Label1 = Widget<QLabel>(widgets_, kLabel1);
  GroupBox2 = Widget<QGroupBox>(widgets_, "GroupBox2");
  BtnViewDest = Widget<QToolButton>(widgets_, kBtnViewDest);
  SaveLabel = Widget<QLabel>(widgets_, kSaveLabel);
  RunProgress = Widget<QProgressBar>(widgets_, kRunProgress);
  BtnViewFindings = Widget<QToolButton>(widgets_, kBtnViewFindings);
  BtnViewReport = Widget<QToolButton>(widgets_, kBtnViewReport);
  BtnViewWorkbook = Widget<QToolButton>(widgets_, kBtnViewWorkbook);

  // The dialog borrows dialogs_ and is a child of the window, which deletes it.
  OpenDialog1 = new TOpenDialog(Text(model_->Form().open_filter), dialogs_.get(), this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
}

// The one place where the model's state reaches the widgets, called after construction, a file
// choice, a click and the end of a run. It can be repeated at will, as it sets states and does not
// toggle them.
void TForm1::Refresh() {
  for (const FormControl& control : model_->Form().controls) {
    QWidget* widget = widgets_[control.name];
    const ControlView view = model_->View(control.name);
    widget->setEnabled(view.enabled);
    // Compares with isHidden, not isVisible: before the window is shown its children are all not
    // visible, although they were never hidden. The two values are equal exactly when the widget
    // is in the wrong state, such as hidden while the view says visible.
    if (widget->isHidden() == view.visible) widget->setVisible(view.visible);
    if (auto* label = qobject_cast<QLabel*>(widget))
      SetLabelCaption(label, control, Text(view.caption));
    // Setting the row emits currentRowChanged, which calls ChooseItem again. The comparison keeps
    // an unchanged list from sending its choice back to the model.
    if (auto* list = qobject_cast<QListWidget*>(widget);
        list && list->currentRow() != view.chosen_item)
      list->setCurrentRow(view.chosen_item);
    if (auto* group = qobject_cast<TRadioGroup*>(widget);
        group && group->ItemIndex() != view.chosen_item)
      group->SetItemIndex(view.chosen_item);
  }
  // The public names are copies in Qt's form, only as fresh as the last Refresh.
  InputFileName = FromBytes(model_->InputFileName());
  OutputFileName = FromBytes(model_->OutputFileName());
  ProgramDir = FromBytes(model_->ProgramDir());
  ReportFileName = FromBytes(model_->ReportFileName());
  WorkbookFileName = FromBytes(model_->WorkbookFileName());
  FindingsFileName = FromBytes(model_->FindingsFileName());
}

// Resizes the label along with its text. A wrapping label keeps its width and changes in height;
// any other keeps its height and changes in width.
void TForm1::SetLabelCaption(QLabel* label, const FormControl& control, const QString& caption) {
  const QRect place = Rect(control.place);
  if (control.word_wrap) {
    // An unchanged caption needs no new geometry and no forced repaint, though Refresh comes here
    // each time.
    if (label->text() == caption) return;
    label->setText(caption);
    // The label keeps its bottom edge and grows upwards as the wrapped line needs, and is
    // repainted at once, so that it is visible while the window waits.
    const int height = std::max(place.height(), label->heightForWidth(place.width()));
    // QRect::bottom() is top + height - 1, hence the + 1. A place with top 40 and height 20 has
    // bottom 59; a text that needs 45 gets top 15 and still ends at 59.
    label->setGeometry(place.left(), place.bottom() + 1 - height, place.width(), height);
    label->raise();
    label->repaint();
  } else {
    label->setText(caption);
    // A label sizes itself to its caption, never narrower than its place in the form, so that a
    // long file name is shown whole whatever the font.
    label->resize(std::max(place.width(), label->sizeHint().width()), place.height());
  }
}

// Handles a click on any button. The open button never reaches the model's Click, because its
// answer needs the file dialog of this face.
void TForm1::Clicked(const std::string& name) {
  const FormControl* control = model_->Form().Find(name);
  if (control->command == FormCommand::kOpenFile) {
    ChooseFile();
    return;
  }
  // Override cursors stack, and FinishRun takes off just one. Comparing the state before and after
  // sets the wait cursor only for the click that started the run, not for a click made during it.
  const bool was_running = model_->Running();
  // The callback runs on the runner's thread, where widgets must not be touched. The queued call
  // moves FinishRun to the window's thread, and it cannot run before control is back in an event
  // loop, so the cursor below is set before it is restored.
  const std::optional<FormMessage> message = model_->Click(name, [this] {
    QMetaObject::invokeMethod(
        this, [this] { FinishRun(); }, Qt::QueuedConnection);
  });
  if (model_->Running() && !was_running) QApplication::setOverrideCursor(Qt::WaitCursor);
  Refresh();
  if (message) {
    Show(*message);
    // A message returned at once from the start or check button means that no run will report
    // later, so RunFinished is emitted here for those who wait for it.
    if (control->command == FormCommand::kStart || control->command == FormCommand::kCheck) {
      emit RunFinished();
    }
  }
}

void TForm1::ChooseFile() {
  // A cancelled dialog leaves the earlier file and its result untouched.
  if (!OpenDialog1->Execute(this)) return;
  model_->FileChosen(Bytes(OpenDialog1->FileName()), OpenDialog1->FilterIndex());
  Refresh();
}

// Runs on the window's thread. The model takes in the outcome first, so that Refresh shows it; the
// cursor is restored before the message, which may wait for the user; the signal comes last, when
// the message has been shown.
void TForm1::FinishRun() {
  const FormMessage message = model_->FinishRun();
  QApplication::restoreOverrideCursor();
  Refresh();
  Show(message);
  emit RunFinished();
}

void TForm1::Show(const FormMessage& message) {
  const QString text = Text(message.text);
  switch (message.kind) {
    case FormMessage::Kind::kError:
      dialogs_->ShowError(this, text);
      break;
    case FormMessage::Kind::kWarning:
      dialogs_->ShowWarning(this, text);
      break;
    case FormMessage::Kind::kInformation:
      dialogs_->ShowInformation(this, text);
      break;
  }
}

namespace {

// The dialogs of a picture of a run: the file dialog answers with the given input file, and the
// outcome's message box is shown beside the form without waiting for a click.
class PictureDialogs final : public TFormDialogs {
 public:
  explicit PictureDialogs(QString input) : input_(std::move(input)) {}
  // Ignores the filters offered and answers with the first entry; the entry index is 1-based.
  std::optional<FileChoice> OpenFile(QWidget*, const QStringList&, int) override {
    return FileChoice{input_, 1};
  }
  void ShowError(QWidget* parent, const QString& text) override {
    Show(parent, QMessageBox::Critical, MessageBoxTitle(FormMessage::Kind::kError), text);
  }
  void ShowInformation(QWidget* parent, const QString& text) override {
    Show(parent, QMessageBox::Information, MessageBoxTitle(FormMessage::Kind::kInformation), text);
  }
  void ShowWarning(QWidget* parent, const QString& text) override {
    Show(parent, QMessageBox::Warning, MessageBoxTitle(FormMessage::Kind::kWarning), text);
  }
  // Null until a message has been shown. The box belongs to this object, and a later message
  // replaces it.
  QMessageBox* box() const { return box_.get(); }

 private:
  void Show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QString shown = text;
    // The messages break their lines with a carriage return alone, which is turned into the line
    // feed that Qt breaks at.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The box has two owners, the form as its Qt parent and box_. The form's members are destroyed
    // before its child widgets, so box_ deletes it first and Qt then no longer lists it as a
    // child.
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
  // The form takes over the dialogs, so this pointer is good only while `form` lives.
  PictureDialogs* shown = dialogs.get();
  TForm1 form(QStringList{}, korval::ProgramDir(), std::move(dialogs));
  form.show();
  form.OpenBtn->click();
  QEventLoop wait;
  // Connected before the click, so that the end of the run cannot be missed.
  QObject::connect(&form, &TForm1::RunFinished, &wait, &QEventLoop::quit);
  form.StartBtn->click();
  // A refused start has emitted RunFinished already, during the click, when quitting the loop had
  // no effect. Entering the loop then would wait forever, hence the test.
  if (form.Running()) wait.exec();
  QApplication::processEvents();
  const QPixmap window = form.grab();
  const QPixmap message = shown->box() != nullptr ? shown->box()->grab() : QPixmap();
  // The two pictures stand side by side with 16 pixels between them: a window of 600 by 400 and a
  // message of 300 by 150 give 916 by 400. Without a message box its part has width 0.
  QPixmap picture(window.width() + 16 + message.width(),
                  std::max(window.height(), message.height()));
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, window);
  painter.drawPixmap(window.width() + 16, 0, message);
  painter.end();
  return picture.save(file) ? 0 : 1;
}

}  // namespace

int KorvalenerMain(int argc, char** argv) {
  // --help and --version answer before Qt starts, so that they need no display.
  int answered = 0;
  // With argc 0 there is no program name to skip, and argv + 1 would lie beyond the end of the
  // range.
  if (AnswerCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                        answered)) {
    return answered;
  }
  QApplication app(argc, argv);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();

  // Needs exactly one file name after the option; the picture is taken without entering the event
  // loop, and the exit code is 1 when it cannot be saved.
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
  // Centres within the area left free by panels. An area of 1920 by 1040 at the origin has its
  // centre at (959, 519); a form of 600 by 400 has its own at (299, 199), so it is moved to (660,
  // 320).
  if (QScreen* screen = QGuiApplication::primaryScreen())
    form.move(screen->availableGeometry().center() - form.rect().center());
  form.show();
  return QApplication::exec();
}

}  // namespace korval
