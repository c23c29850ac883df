// The window program's main form, driven as a user drives it: the file dialog and the message
// boxes are replaced by a recorder, the engine by a shell script named korval in a temporary
// program folder that records its arguments and writes a result file of a chosen size.
#include "frontend/korvalener_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <deque>
#include <functional>

#include "common/filetool.h"
#include "frontend/form_controls.h"
#include "frontend/form_dialogs.h"
#include "tests/frontend/extended_form.h"

using korval::FileChoice;
using korval::TForm1;
using korval::TFormDialogs;

namespace {

// Stand-in engine: records its arguments and folder, writes a result file of $KORVAL_STUB_SIZE
// bytes beside the input file (none when negative), $KORVAL_STUB_STDERR on standard error and
// $KORVAL_STUB_FINDINGS as the findings file beside the result (when set), and ends with
// $KORVAL_STUB_EXIT, or kills itself when that is "kill".
const char kEngineScript[] = R"(#!/bin/sh
printf '%s\n' "$@" > args.txt
pwd > cwd.txt
in=${1#-infile=}
out=${in%.*}_drg.txt
rm -f "$out"
if [ "$KORVAL_STUB_SIZE" -ge 0 ]; then head -c "$KORVAL_STUB_SIZE" /dev/zero > "$out"; fi
if [ -n "$KORVAL_STUB_FINDINGS" ]; then printf '%s' "$KORVAL_STUB_FINDINGS" > "${out%.*}_findings.csv"; fi
if [ -n "$KORVAL_STUB_STDERR" ]; then printf '%s' "$KORVAL_STUB_STDERR" >&2; fi
if [ "$KORVAL_STUB_EXIT" = kill ]; then kill -9 $$; fi
if [ -n "$KORVAL_STUB_SLEEP" ]; then sleep "$KORVAL_STUB_SLEEP"; fi
exit "$KORVAL_STUB_EXIT"
)";

// Stand-in viewer: records the file it was asked to show.
const char kViewerScript[] = R"(#!/bin/sh
printf '%s' "$@" > "$(dirname "$0")/viewed.txt"
)";

// runOutcome puts the program folder between the two halves. The folder ends in a slash, so the
// message reads ".../prog/korval.ini" followed by the request to start again.
const QString kMissingStart =
    QStringLiteral("3M-Grouper Output-Dateinicht gefunden. \rKontrollieren Sie den Pfad in ");
const QString kMissingEnd = QStringLiteral("korval.ini \rund starten Sie Korvalen neu!");

// One recorded message box. A default-constructed Message has an empty kind and text, so when
// OnlyMessage falls back to it the comparisons in the calling test fail instead of passing by
// accident.
struct Message {
  QString kind;  // "error" or "information"
  QString text;
  bool under_hourglass = false;  // shown while the wait cursor was still set
};

// Answers the file dialog from a queue and records every message instead of showing it.
class RecordingDialogs : public TFormDialogs {
 public:
  std::deque<FileChoice> answers;  // none left: the user cancels
  QVector<Message> messages;
  QStringList filters_offered;
  int filter_index_offered = 0;

  // The offered filters are recorded before the queue is looked at, so a test can check them after
  // a cancelled dialog too. Each call takes one answer from the front. The filter index in an
  // answer counts from 1, like the index that is passed in.
  std::optional<FileChoice> OpenFile(QWidget*, const QStringList& name_filters,
                                     int filter_index) override {
    filters_offered = name_filters;
    filter_index_offered = filter_index;
    if (answers.empty()) return std::nullopt;
    FileChoice answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowError(QWidget*, const QString& text) override { Record("error", text); }
  void ShowInformation(QWidget*, const QString& text) override { Record("information", text); }
  // Expected when a run ended with exit code 0 but the engine wrote to standard error or left
  // findings; engineLinesAndFindingsAreShown compares this kind.
  void ShowWarning(QWidget*, const QString& text) override { Record("warning", text); }

 private:
  void Record(const QString& kind, const QString& text) {
    // The cursor is looked at in the moment of the call, because the form may change it right
    // after the box closes. overrideCursor() returns null when no override is set.
    messages.push_back({kind, text, QApplication::overrideCursor() != nullptr});
  }
};

// Replaces a file that is already there. On failure QVERIFY2 marks the test as failed but returns
// only from this helper, so the calling test still goes on to its next statement.
void WriteText(const QString& path, const QByteArray& bytes, bool executable = false) {
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
  file.write(bytes);
  file.close();
  // Without the owner's execute bit the scripts written here could not be started as programs.
  if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// A file that cannot be opened reads as empty. EngineArguments relies on this to tell that no
// engine ran, and the polling comparisons rely on it while the viewer has not written its file
// yet.
QByteArray ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// A program folder with the stand-in engine, a data folder, and the form on them.
class Bench {
 public:
  // The folders and the engine script are in place before the form is built on them. With
  // `with_engine` false the program folder stays empty, either to test a missing engine or to
  // leave room for the real one.
  explicit Bench(const QStringList& arguments = {}, bool with_engine = true,
                 const korval::FormDescription& form = korval::KorvalenerForm()) {
    QDir(root_.path()).mkdir(QStringLiteral("prog"));
    QDir(root_.path()).mkdir(QStringLiteral("data"));
    if (with_engine) WriteText(Program("korval"), kEngineScript, true);
    auto dialogs = std::make_unique<RecordingDialogs>();
    // The plain pointer has to be taken before the move below, after which `dialogs` is null. It
    // is how the tests go on reaching the recorder that the form now holds.
    dialogs_ = dialogs.get();
    // `this->` is needed because the parameter `form`, the description, hides the member of the
    // same name. encodeName gives the folder in the byte encoding of file names rather than as
    // UTF-16.
    this->form =
        std::make_unique<TForm1>(arguments, QFile::encodeName(ProgramFolder()).toStdString(),
                                 std::move(dialogs), nullptr, form);
  }

  QString Root() const { return root_.path(); }
  QString ProgramFolder() const { return root_.path() + QStringLiteral("/prog"); }
  QString Program(const char* name) const { return ProgramFolder() + "/" + name; }
  QString Data(const QString& name) const { return root_.path() + "/data/" + name; }
  RecordingDialogs& dialogs() { return *dialogs_; }

  // Chooses `file` in the file dialog with filter entry `filter_index`.
  void Choose(const QString& file, int filter_index) {
    // The answer must be queued before the click, since the click asks for a file at once and an
    // empty queue means cancel. `filter_index` counts from 1. The file need not exist: most tests
    // choose a name in the data folder that they never create, as the engine script does not read
    // its input.
    dialogs_->answers.push_back(FileChoice{file, filter_index});
    form->OpenBtn->click();
  }

  // Starts the engine; it writes `result_size` bytes and ends with `exit`.
  void Start(int result_size = 200, const char* exit = "0") {
    // The script takes its orders from the environment, which the engine process inherits, so both
    // variables must be set before the click. A negative size such as -1 fails the script's test
    // for 0 or more, and no result file is written.
    qputenv("KORVAL_STUB_SIZE", QByteArray::number(result_size));
    qputenv("KORVAL_STUB_EXIT", exit);
    // Drops the messages of earlier runs, so that OnlyMessage afterwards counts just what this run
    // showed.
    dialogs_->messages.clear();
    // The engine runs beside the event loop: wait until the form has shown its outcome.
    QSignalSpy finished(form.get(), &TForm1::RunFinished);
    form->StartBtn->click();
    // A start that fails early can report its outcome during the click itself. The spy then
    // already holds the signal, and wait() would look for a second one until its time limit of
    // 120000 ms. For the same reason the spy is set up before the click.
    if (finished.isEmpty()) QVERIFY(finished.wait(120000));
  }

  // The arguments the engine received, one per element; empty when it did not run.
  QStringList EngineArguments() const {
    // The script writes args.txt into its working directory, so finding it here also depends on
    // the form starting the engine in the program folder. The file stays between runs of one Bench
    // until the next run replaces it.
    const QByteArray text = ReadText(Program("args.txt"));
    if (text.isEmpty()) return {};
    QStringList args = QString::fromUtf8(text).split(QLatin1Char('\n'));
    args.removeLast();  // after the last line end
    return args;
  }

  std::unique_ptr<TForm1> form;

 private:
  // Deletes the whole folder tree when the Bench goes, including whatever the engine and viewer
  // scripts wrote there.
  QTemporaryDir root_;
  // Not owned: the object was handed to the form, so the pointer is good only as long as `form`
  // lives.
  RecordingDialogs* dialogs_;
};

// The one message a click showed.
Message OnlyMessage(Bench& bench) {
  // QVERIFY cannot be used here, as it expands to a plain `return;` and this function returns a
  // value. A wrong count is therefore logged and answered with an empty Message, which fails the
  // caller's comparison.
  const QVector<Message>& messages = bench.dialogs().messages;
  if (messages.size() != 1) {
    qWarning() << "expected one message, got" << messages.size();
    return {};
  }
  return messages.front();
}

// The enabled states of three buttons as one value, so a test compares them in a single QCOMPARE.
// Initialisers follow the field order: {true, true, false} means that start and view source are on
// and view destination is off.
struct ButtonStates {
  bool start, view_source, view_dest;
  bool operator==(const ButtonStates&) const = default;
};

ButtonStates States(const TForm1& form) {
  return {form.StartBtn->isEnabled(), form.BtnviewSource->isEnabled(),
          form.BtnViewDest->isEnabled()};
}

// QCOMPARE finds this overload by argument-dependent lookup and prints both sides with it on a
// mismatch. The text must come from qstrdup, because QTest frees it with delete[].
char* toString(const ButtonStates& s) {
  return qstrdup(QByteArray("StartBtn ") + (s.start ? "on" : "off") + ", BtnviewSource " +
                 (s.view_source ? "on" : "off") + ", BtnViewDest " + (s.view_dest ? "on" : "off"));
}

// Controls without a caption, such as the lists, fall through to the empty string, which is what
// their rows in controlsAfterStart_data expect.
QString CaptionOf(QObject* control) {
  if (auto* panel = qobject_cast<korval::TPanel*>(control)) return panel->Caption();
  if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  return {};
}

// Runs `act` on the modal dialog of type T once it is up, while the caller sits in exec().
template <typename T>
void WhenModal(std::function<void(T*)> act) {
  // exec() blocks the caller, so the action has to be scheduled before the dialog opens and runs
  // inside the dialog's own event loop. While no modal widget of type T is up, the timer is set
  // again every 10 ms; a caller must therefore open such a dialog next. `act` is captured by copy
  // because this function returns before the timer fires.
  QTimer::singleShot(10, [act] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      act(dialog);
    } else {
      WhenModal<T>(act);
    }
  });
}

}  // namespace

class FormTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs init and cleanup around each test function and each of its data rows. Tests
  // redirect HOME and the viewer variable into their temporary folders, which are gone once the
  // Bench is destroyed, so the earlier values must be put back.
  void init() {
    saved_dir_ = QDir::currentPath();
    saved_home_ = qgetenv("HOME");
    saved_viewer_ = qgetenv("KORVALENER_VIEWER");
  }
  void cleanup() {
    QDir::setCurrent(saved_dir_);
    qputenv("HOME", saved_home_);
    // qgetenv returns a null array for a variable that is not set. Writing that back would leave
    // the variable set but empty, which is a different state, so it is removed instead.
    if (saved_viewer_.isNull()) {
      qunsetenv("KORVALENER_VIEWER");
    } else {
      qputenv("KORVALENER_VIEWER", saved_viewer_);
    }
  }

  void controlsAfterStart_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");  // null: fills its parent
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    // The row name doubles as the control's object name: controlsAfterStart looks the control up
    // by the current data tag. A misspelt row name therefore fails as a control that was not
    // found.
    auto row = [](const char* name, const char* kind, const char* parent, QRect place,
                  const QString& caption, bool enabled) {
      QTest::newRow(name) << kind << parent << place << caption << enabled;
    };
    const QString none;
    const QString no_file = QStringLiteral("Keine Datei gewählt");
    // Places are x, y, width and height within the parent. Panel1 starts at 503, where Panel2
    // ends, and 503 + 156 = 659 is the form width that formAfterStart checks.
    row("Panel1", "panel", "Form1", {503, 0, 156, 296}, none, true);
    row("StartBtn", "button", "Panel1", {16, 16, 120, 25}, "&Starten", false);
    row("CheckBtn", "button", "Panel1", {16, 70, 120, 25}, QStringLiteral("&Prüfen"), false);
    row("Panel2", "panel", "Form1", {0, 0, 503, 296}, "Panel2", true);
    // The three group boxes stack without a gap inside Panel2: 1 + 88 = 89 is the top of
    // GroupBox1, 89 + 160 = 249 the top of GroupBox2, and 249 + 46 = 295 leaves one pixel of the
    // 296 free.
    row("GroupBox3", "group", "Panel2", {1, 1, 501, 88}, "Input Datei ", true);
    row("OpenBtn", "button", "GroupBox3", {8, 16, 120, 25}, QStringLiteral("&Öffnen"), true);
    row("BtnviewSource", "speed", "GroupBox3", {136, 16, 23, 22}, none, false);
    row("OpenLabel", "label", "GroupBox3", {8, 48, 95, 13}, no_file, true);
    row("LabelVersion", "label", "GroupBox3", {8, 64, 61, 13}, none, true);
    row("GroupBox1", "group", "Panel2", {1, 89, 501, 160}, "Gruppierung ", true);
    row("GroupBox4", "group", "GroupBox1", {2, 16, 150, 120}, "Costweight Version", true);
    // The empty braces make a null QRect, which sends the row to the check that the list fills its
    // group box instead of a check of exact coordinates.
    row("cwList", "list", "GroupBox4", {}, none, true);
    row("GroupBox5", "group", "GroupBox1", {170, 16, 150, 120}, "Grouper Version ", true);
    row("GrouperList", "list", "GroupBox5", {}, none, true);
    row("Sprache", "radio", "GroupBox1", {340, 16, 150, 120}, "DRG Texte ", true);
    row("Label1", "label", "GroupBox1", {2, 145, 497, 13}, none, true);
    row("GroupBox2", "group", "Panel2", {1, 249, 501, 46}, "Output Datei ", true);
    row("BtnViewDest", "speed", "GroupBox2", {6, 18, 23, 22}, none, false);
    row("SaveLabel", "label", "GroupBox2", {41, 24, 95, 13}, no_file, true);
  }

  void controlsAfterStart() {
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    Bench bench;
    auto* control = bench.form->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(control != nullptr);

    const std::map<QString, bool> kinds = {
        {"panel", qobject_cast<korval::TPanel*>(control) != nullptr},
        {"button", qobject_cast<QPushButton*>(control) != nullptr},
        {"speed", qobject_cast<QToolButton*>(control) != nullptr},
        {"label", qobject_cast<QLabel*>(control) != nullptr},
        {"group", qobject_cast<QGroupBox*>(control) != nullptr},
        {"list", qobject_cast<QListWidget*>(control) != nullptr},
        {"radio", qobject_cast<korval::TRadioGroup*>(control) != nullptr}};
    // at() throws for a kind that is not in the map, so a mistyped kind in a row cannot pass
    // unnoticed.
    QVERIFY2(kinds.at(kind), qPrintable(kind));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(CaptionOf(control), caption);
    QCOMPARE(control->isEnabled(), enabled);
    if (place.isNull()) {
      // A list fills its group box, inside the frame.
      QVERIFY(control->parentWidget()->rect().contains(control->geometry()));
      // The 8 pixels leave room for the frame on both sides: in a group box 150 wide the list must
      // be at least 142 wide.
      QVERIFY(control->width() >= control->parentWidget()->width() - 8);
    } else if (kind == "label") {
      // Labels size themselves to their caption, never narrower than their place.
      QCOMPARE(control->pos(), place.topLeft());
      QCOMPARE(control->height(), place.height());
      QVERIFY(control->width() >= place.width());
    } else {
      QCOMPARE(control->geometry(), place);
    }
  }

  void formAfterStart() {
    Bench bench;
    TForm1& form = *bench.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Korvalen 6.0/1.11/2011/DLL 31.12.2010"));
    QCOMPARE(form.size(), QSize(659, 296));

    auto items = [](QListWidget* list) {
      QStringList texts;
      for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
      return texts;
    };
    QCOMPARE(items(form.cwList), QStringList{"6.0"});
    QCOMPARE(form.cwList->currentItem()->text(), QStringLiteral("6.0"));
    // The list shows the versions in brackets, while the command line carries them without, as
    // "-grouper=1.11". The last entry is selected at the start; tests that never touch the list,
    // such as commandLineExample, depend on that.
    QCOMPARE(items(form.GrouperList), (QStringList{"[1.8]", "[1.9]", "[1.10]", "[1.11]"}));
    QCOMPARE(form.GrouperList->currentItem()->text(), QStringLiteral("[1.11]"));
    QCOMPARE(form.Sprache->Items(),
             (QStringList{"keine", "deutsch", QStringLiteral("französisch")}));
    QCOMPARE(form.Sprache->ItemIndex(), 0);

    auto* dialog = form.findChild<korval::TOpenDialog*>("OpenDialog1");
    QVERIFY(dialog != nullptr);
    // The filter is one string of caption and pattern pairs joined by bars. The file dialog is
    // offered the captions alone, so these six parts become the three entries compared below.
    QCOMPARE(dialog->Filter(),
             QStringLiteral("BFS-Dateien (*.dat)|*.dat|SPG Dateien (*.spi)|*.spi|"
                            "SpiGes-Dateien (*.xml)|*.xml"));
    QCOMPARE(dialog->FilterIndex(), 1);
    form.OpenBtn->click();  // cancelled: nothing changes
    QCOMPARE(bench.dialogs().filters_offered,
             (QStringList{"BFS-Dateien (*.dat)", "SPG Dateien (*.spi)",
                          "SpiGes-Dateien (*.xml)"}));
    QCOMPARE(bench.dialogs().filter_index_offered, 1);
    QCOMPARE(States(form), (ButtonStates{false, false, false}));
    QCOMPARE(form.OpenLabel->text(), QStringLiteral("Keine Datei gewählt"));

    // Tab order: Panel1 before Panel2; the speed buttons and labels take no focus.
    QStringList stops;
    // Follows the focus chain from StartBtn until it comes round again; the limit of 20 stops ends
    // the loop even if it does not. Only the focus policy counts, not whether a control is
    // enabled, so StartBtn and CheckBtn are listed although both are off at this point.
    QWidget* w = form.StartBtn;
    do {
      if (w->focusPolicy() & Qt::TabFocus) {
        auto* radio = qobject_cast<QRadioButton*>(w);
        // The radio buttons are listed under their captions, which tells the three choices within
        // Sprache apart.
        stops << (radio ? "Sprache:" + radio->text() : w->objectName());
      }
      w = w->nextInFocusChain();
    } while (w != form.StartBtn && stops.size() < 20);
    QCOMPARE(stops, (QStringList{"StartBtn", "CheckBtn", "OpenBtn", "cwList", "GrouperList",
                                 "Sprache:keine", "Sprache:deutsch",
                                 QStringLiteral("Sprache:französisch")}));
  }

  void buttonStatesThroughRuns() {
    Bench bench;
    TForm1& form = *bench.form;
    const QString file = bench.Data("cases.spi");

    // The output name is the input path with its extension replaced by "_drg.txt", in the same
    // folder. It is settled when the file is chosen, before any run.
    bench.Choose(file, 2);
    QCOMPARE(States(form), (ButtonStates{true, true, false}));
    QCOMPARE(form.OpenLabel->text(), file);
    QCOMPARE(form.InputFileName, file);
    QCOMPARE(form.OutputFileName, bench.Data("cases_drg.txt"));
    QCOMPARE(form.SaveLabel->text(), bench.Data("cases_drg.txt"));

    bench.Start(128);
    QCOMPARE(States(form), (ButtonStates{true, true, true}));

    // A failed run changes no button.
    bench.Start(500, "1");
    QCOMPARE(States(form), (ButtonStates{true, true, true}));
    // The script removes an old result before it decides whether to write one, so this run really
    // ends without a file and cannot be judged by the 500 bytes of the run before.
    bench.Start(-1);
    QCOMPARE(States(form), (ButtonStates{true, true, true}));

    // A cancelled dialog keeps the file; choosing again returns to "a file chosen".
    form.OpenBtn->click();
    QCOMPARE(States(form), (ButtonStates{true, true, true}));
    QCOMPARE(form.InputFileName, file);
    bench.Choose(bench.Data("b.dat"), 1);
    QCOMPARE(States(form), (ButtonStates{true, true, false}));
    QCOMPARE(form.SaveLabel->text(), bench.Data("b_drg.txt"));
    // The index is recorded when the dialog opens, before its answer is taken. It is therefore the
    // 2 from the first choice, not the 1 just chosen, and the cancelled dialog in between did not
    // reset it.
    QCOMPARE(bench.dialogs().filter_index_offered, 2);  // the last entry chosen stays selected

    // One byte short of the 128 that switched the button on above, so the newly chosen file does
    // not get its result viewer.
    bench.Start(127);
    QCOMPARE(States(form), (ButtonStates{true, true, false}));
  }

  void commandLine_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("grouper_row");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("tail");  // the command line after "-infile=..."
    // Filter entries count from 1, so slot 0 only fills the gap. The loops below make 3 * 4 * 3 =
    // 36 rows, one for each combination.
    const char* formats[] = {"", "MS", "DRG", "SPIGES"};
    const char* groupers[] = {"1.8", "1.9", "1.10", "1.11"};
    // Choice 0 adds no language option at all. As an example, filter 2, grouper row 3 and language
    // 1 give: -informat=DRG "-cw=6.0" "-grouper=1.11" -language=D.
    const char* languages[] = {"", " -language=D", " -language=F"};
    for (int filter : {1, 2, 3})
      for (int grouper = 0; grouper < 4; ++grouper)
        for (int language = 0; language < 3; ++language) {
          const QString tail = QString(" -informat=%1 \"-cw=6.0\" \"-grouper=%2\"%3")
                                   .arg(formats[filter], groupers[grouper], languages[language]);
          QTest::addRow("filter %d, grouper %s, language %d", filter, groupers[grouper], language)
              << filter << grouper << language << tail;
        }
  }

  void commandLine() {
    QFETCH(int, filter);
    QFETCH(int, grouper_row);
    QFETCH(int, language);
    QFETCH(QString, tail);
    Bench bench;
    // The format follows the filter entry, not the file's extension.
    const QString file = bench.Data("cases.spi");
    bench.Choose(file, filter);
    bench.form->cwList->setCurrentRow(0);
    bench.form->GrouperList->setCurrentRow(grouper_row);
    bench.form->Sprache->Button(language)->click();
    bench.Start();

    const QString expected = "korval \"-infile=" + file + "\"" + tail;
    QCOMPARE(bench.form->Label1->text(), expected);
    // QRect::bottom() is top + height - 1, here 157. A long command line must not make the label
    // grow downwards out of its place.
    QCOMPARE(bench.form->Label1->geometry().bottom(), 145 + 13 - 1);
    // The text on the label and the arguments the engine received are checked against each other:
    // the expected line is split by the program's own rules. Element 0 is the program name, which
    // the script's "$@" does not contain, so the comparison starts at 1.
    std::vector<std::string> split = korval::SplitCommandLine(expected.toStdString());
    QStringList want;
    for (std::size_t i = 1; i < split.size(); ++i) want << QString::fromStdString(split[i]);
    QCOMPARE(bench.EngineArguments(), want);
    // The temporary folder may be reached through a symbolic link, and pwd may print the resolved
    // path; canonicalPath resolves the expected side as well. trimmed() drops the line end that
    // pwd adds.
    QCOMPARE(ReadText(bench.Program("cwd.txt")).trimmed(),
             QFile::encodeName(QDir(bench.ProgramFolder()).canonicalPath()));
    QCOMPARE(OnlyMessage(bench).text, QStringLiteral("Gruppierung beendet!"));
  }

  void commandLineExample() {
    Bench bench;
    // Only the language is set by hand. The cost weight and grouper versions in the expected line
    // come from the entries selected at the start.
    const QString file = bench.Data("a.dat");
    bench.Choose(file, 1);
    bench.form->Sprache->Button(1)->click();
    bench.Start();
    QCOMPARE(
        bench.form->Label1->text(),
        "korval \"-infile=" + file + "\" -informat=MS \"-cw=6.0\" \"-grouper=1.11\" -language=D");
  }

  void fileNameReachesEngineWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    // The quoting rule behind these rows: a backslash is doubled only where a quote follows it,
    // and a quote inside the name gets a backslash of its own.
    QTest::addColumn<QString>("quoted");  // as it stands in the command line; empty: unchanged
    QTest::newRow("blanks") << "my cases.dat"
                            << "my cases_drg.txt"
                            << "";
    QTest::newRow("umlaut") << QStringLiteral("Fälle.dat") << QStringLiteral("Fälle_drg.txt") << "";
    QTest::newRow("backslash") << "a\\b.dat"
                               << "a\\b_drg.txt"
                               << "";
    QTest::newRow("double quote") << "a\"b.dat"
                                  << "a\"b_drg.txt"
                                  << "a\\\"b.dat";
    // The name holds one backslash and one quote. The backslash is doubled and the quote escaped,
    // so three backslashes stand before the quote in the command line.
    QTest::newRow("backslash before quote") << "a\\\"b.dat"
                                            << "a\\\"b_drg.txt"
                                            << "a\\\\\\\"b.dat";
    // In the command line the closing quote follows the name directly, so a single backslash at
    // the end would escape it; it has to be doubled. The name also has no extension, so "_drg.txt"
    // is simply appended.
    QTest::newRow("backslash at the end") << "cases\\"
                                          << "cases\\_drg.txt"
                                          << "cases\\\\";
  }

  void fileNameReachesEngineWhole() {
    QFETCH(QString, name);
    QFETCH(QString, result);
    QFETCH(QString, quoted);
    Bench bench;
    const QString file = bench.Data(name);
    bench.Choose(file, 1);
    bench.Start();
    // value(0) gives an empty string when the engine did not run, so the test fails with a
    // readable comparison instead of reading past the end of the list.
    QCOMPARE(bench.EngineArguments().value(0), "-infile=" + file);
    QCOMPARE(bench.form->OutputFileName, bench.Data(result));
    const QString shown = quoted.isEmpty() ? name : quoted;
    // The text is compared up to and including the next option, which also proves that the quote
    // after the name closes where it should.
    QVERIFY2(bench.form->Label1->text().startsWith("korval \"-infile=" + bench.Data(shown) +
                                                   "\" -informat=MS"),
             qPrintable(bench.form->Label1->text()));
    QCOMPARE(OnlyMessage(bench).text, QStringLiteral("Gruppierung beendet!"));
  }

  void runOutcome_data() {
    QTest::addColumn<bool>("engine");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("head");  // the message before the command line or folder
    QTest::addColumn<bool>("view_dest");
    const QString missing = "missing";  // stands for the result-not-found message
    // 128 bytes is the smallest result that counts as one. With 127, none or no file at all, the
    // message is that the result was not found, even though the exit code is 0.
    QTest::newRow("result of 128 bytes") << true << 128 << "0"
                                         << "information"
                                         << "Gruppierung beendet!" << true;
    QTest::newRow("result of 127 bytes") << true << 127 << "0"
                                         << "information" << missing << false;
    QTest::newRow("empty result") << true << 0 << "0"
                                  << "information" << missing << false;
    QTest::newRow("no result") << true << -1 << "0"
                               << "information" << missing << false;
    // Before, a run that stopped on a failure after writing part of its result read as finished.
    QTest::newRow("exit code 3 after a long result")
        << true << 4096 << "3"
        << "error"
        << "Gruppierung fehlgeschlagen: korval endete mit Exit-Code 3.\r" << false;
    QTest::newRow("killed") << true << 4096 << "kill"
                            << "error"
                            << "Gruppierung fehlgeschlagen: korval wurde durch Signal 9 "
                               "abgebrochen.\r"
                            << false;
    // No script is in the program folder, so nothing can be started; the size and exit values of
    // this row have no effect.
    QTest::newRow("engine missing") << false << 0 << "0"
                                    << "error"
                                    << "Groupererror:\r" << false;
  }

  void runOutcome() {
    QFETCH(bool, engine);
    QFETCH(int, size);
    QFETCH(QString, exit);
    QFETCH(QString, kind);
    QFETCH(QString, head);
    QFETCH(bool, view_dest);
    Bench bench({}, engine);
    bench.Choose(bench.Data("a.dat"), 1);
    bench.Start(size, qPrintable(exit));

    const Message message = OnlyMessage(bench);
    QCOMPARE(message.kind, kind);
    // The form keeps its folder with a slash at the end, whereas the Bench passed it without one.
    // The result-not-found message depends on it, since the file name follows directly.
    const QString program_dir = bench.ProgramFolder() + "/";
    QCOMPARE(bench.form->ProgramDir, program_dir);
    if (head == "missing") {
      QCOMPARE(message.text, kMissingStart + program_dir + kMissingEnd);
    } else if (kind == "error") {
      // An error message ends with the command line that was tried, taken from the label because
      // it contains the temporary folder's name.
      QCOMPARE(message.text, head + bench.form->Label1->text());
    } else {
      QCOMPARE(message.text, head);
    }
    QCOMPARE(bench.form->BtnViewDest->isEnabled(), view_dest);
    // The wait cursor must be gone before the box opens, not merely afterwards, or the user would
    // have to answer it under an hourglass.
    QVERIFY(!message.under_hourglass);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void commandFile_data() {
    QTest::addColumn<QStringList>("arguments");
    // The file is written only when "-df" in exactly this spelling is the first argument; upper
    // case or a later position leaves it out.
    QTest::addColumn<bool>("written");
    QTest::newRow("-df") << QStringList{"-df"} << true;
    QTest::newRow("-df and more") << QStringList{"-df", "x"} << true;
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("-DF") << QStringList{"-DF"} << false;
    QTest::newRow("-df not first") << QStringList{"x", "-df"} << false;
  }

  void commandFile() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, written);
    Bench bench(arguments);
    const QString home = bench.Root() + "/home";
    QDir().mkdir(home);
    // HOME changes after the form has been built, so the form must not settle the file's path in
    // its constructor.
    qputenv("HOME", QFile::encodeName(home));
    const QString command_file = home + "/korvalen.txt";
    // The older text is longer than one line, so the exact comparison below shows that a run
    // replaces the file and does not append to it. In the other rows the file is left out, so that
    // its existence would prove a write.
    if (written) WriteText(command_file, "an older line\r\nand another\r\n");

    bench.Choose(bench.Data("a.dat"), 1);
    bench.Start();
    if (written) {
      QCOMPARE(ReadText(command_file), bench.form->Label1->text().toUtf8() + "\r\n");
    } else {
      QVERIFY(!QFile::exists(command_file));
    }
    QCOMPARE(OnlyMessage(bench).text, QStringLiteral("Gruppierung beendet!"));
  }

  void commandFileThatCannotBeWrittenStopsTheStart() {
    Bench bench({"-df"});
    // This folder is never created, so the command file cannot be opened for writing.
    const QString home = bench.Root() + "/no such folder";
    qputenv("HOME", QFile::encodeName(home));
    bench.Choose(bench.Data("a.dat"), 1);
    // Start also checks that RunFinished arrives, so a start given up before the engine ran must
    // report its end like any other.
    bench.Start();
    const Message message = OnlyMessage(bench);
    QCOMPARE(message.kind, QStringLiteral("error"));
    QVERIFY2(message.text.contains(home + "/korvalen.txt"), qPrintable(message.text));
    // The Bench is new, so missing arguments mean that the engine was never started, not that an
    // older record was read.
    QVERIFY(bench.EngineArguments().isEmpty());
    QVERIFY(!message.under_hourglass);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void viewersShowTheirFiles() {
    Bench bench;
    const QString viewer = bench.Root() + "/viewer";
    WriteText(viewer, kViewerScript, true);
    qputenv("KORVALENER_VIEWER", QFile::encodeName(viewer));
    // The viewer script writes viewed.txt beside itself, which is the root of the temporary folder
    // and not the data folder.
    const QString viewed = bench.Root() + "/viewed.txt";
    bench.Choose(bench.Data("my cases.dat"), 1);
    bench.Start();

    bench.form->BtnviewSource->click();
    // The viewer runs as a process of its own and may write after the click has returned, so the
    // comparison is repeated until it holds or QTest's time limit ends it. The blank in the name
    // shows that it arrives as one argument.
    QTRY_COMPARE(QString::fromUtf8(ReadText(viewed)), bench.Data("my cases.dat"));
    QFile::remove(viewed);
    bench.form->BtnViewDest->click();
    QTRY_COMPARE(QString::fromUtf8(ReadText(viewed)), bench.Data("my cases_drg.txt"));
    QCOMPARE(bench.dialogs().messages.size(), 1);  // only the run's

    qputenv("KORVALENER_VIEWER", QFile::encodeName(bench.Root() + "/no viewer"));
    bench.dialogs().messages.clear();
    bench.form->BtnviewSource->click();
    // Read directly after the click, without waiting: a viewer that cannot be started must be
    // reported during the click.
    const Message message = OnlyMessage(bench);
    QCOMPARE(message.kind, QStringLiteral("error"));
    QVERIFY2(message.text.contains(bench.Root() + "/no viewer"), qPrintable(message.text));
  }

  // The real engine and the stand-in grouper, copied into a temporary program folder with their
  // tables, group the sample files that the window chooses.
  void realEngineGroupsSamples_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("with_grouper");
    // A text that ends in a carriage return marks a failed run, and the test then appends the
    // command line. Other texts are compared whole, including the totals, where the three groups
    // add up to the cases: 4 + 0 + 1 = 5 in the second row.
    QTest::addColumn<QString>("head");  // the message, or its first line before the command line
    // A finished run adds the totals of its result file to the message.
    QTest::newRow("MEDSTAT file") << "medstat_short.dat" << 1 << true
                                  << QStringLiteral(
                                         "Gruppierung beendet!\r\rFälle: 10\rCase-Mix-Index: "
                                         "1.754\rInlier: 10\rKurzlieger (unter der unteren "
                                         "Grenzverweildauer): 0\rLanglieger (über der oberen "
                                         "Grenzverweildauer): 0");
    // The sample's case SPI0003 is admitted as a birth without a weight: one finding (FINDINGS
    // stands for the findings file's name).
    QTest::newRow("SPG input text") << "cases.spi" << 2 << true
                                    << QStringLiteral(
                                           "Gruppierung beendet!\r\rFälle: 5\rCase-Mix-Index: "
                                           "2.340\rInlier: 4\rKurzlieger (unter der unteren "
                                           "Grenzverweildauer): 0\rLanglieger (über der oberen "
                                           "Grenzverweildauer): 1\r\rBefunde zu 1 Fall (1 Fehler, "
                                           "0 Warnungen):\rFINDINGS");
    // The engine's reason line stands in the message; before, only its exit code did.
    QTest::newRow("grouper missing")
        << "medstat_short.dat" << 1 << false
        << "Gruppierung fehlgeschlagen:\rkorval: the grouper could not be started: ./tabgrouper "
           "(set Path and AppName of [3MGROUPER] in PROG/korval.ini)\r\r";
  }

  void realEngineGroupsSamples() {
    QFETCH(QString, sample);
    QFETCH(int, filter);
    QFETCH(bool, with_grouper);
    QFETCH(QString, head);
    // Built without the engine script because QFile::copy does not overwrite: a file named korval
    // already in the folder would make the copy of the real engine fail.
    Bench bench({}, false);
    const QString bin = QStringLiteral(KORVAL_BIN_DIR);
    QStringList files{"korval",     "drg.inx",         "dom.inx",         "auto.txt",
                      "korval.ini", "swissin2009.dic", "swissout2009.dic"};
    if (with_grouper) files << "tabgrouper";
    for (const QString& name : files) {
      // A build without these files skips the row instead of failing it, since the files come from
      // the build folder.
      if (!QFile::exists(bin + "/" + name)) QSKIP(qPrintable("not built: " + bin + "/" + name));
      QVERIFY(QFile::copy(bin + "/" + name, bench.ProgramFolder() + "/" + name));
    }
    const QString input = bench.Data(sample);
    // The sample is copied because results, findings and reports are written beside the input; run
    // in place, the test would leave them in the source tree.
    QVERIFY(QFile::copy(QStringLiteral(KORVAL_SOURCE_DIR) + "/data/samples/" + sample, input));

    bench.Choose(input, filter);
    bench.Start();
    const Message message = OnlyMessage(bench);
    if (head.endsWith(QLatin1Char('\r'))) {
      head.replace(QStringLiteral("PROG"), bench.ProgramFolder());
      QCOMPARE(message.text, head + bench.form->Label1->text());
      QVERIFY(!bench.form->BtnViewDest->isEnabled());
    } else {
      // The findings name follows from the result name: "cases_drg.txt" becomes
      // "cases_drg_findings.csv". For the row without the word FINDINGS the replacement changes
      // nothing.
      QString findings = bench.form->OutputFileName;
      findings.replace(QStringLiteral("_drg.txt"), QStringLiteral("_drg_findings.csv"));
      head.replace(QStringLiteral("FINDINGS"), findings);
      QCOMPARE(message.text, head);
      QVERIFY(QFile(bench.form->OutputFileName).size() >= 128);
      QVERIFY(bench.form->BtnViewDest->isEnabled());
      // The case-mix report beside the result, opened by the button beside the result viewer.
      QVERIFY(bench.form->BtnViewReport->isEnabled());
      QVERIFY(bench.form->ReportFileName.endsWith(QStringLiteral("_drg_report.html")));
      QVERIFY(ReadText(bench.form->ReportFileName).contains("<svg"));
      // Beside it the workbook of the same figures, opened by the next button.
      QVERIFY(bench.form->BtnViewWorkbook->isEnabled());
      QVERIFY(bench.form->WorkbookFileName.endsWith(QStringLiteral("_drg_report.xlsx")));
      // An xlsx workbook is a zip archive, and those begin with the letters PK.
      QVERIFY(ReadText(bench.form->WorkbookFileName).startsWith("PK"));
    }
  }

  // While the engine runs the window goes on: "Starten" is off and the busy indicator shows;
  // both are back when the outcome is shown.
  void windowStaysResponsiveDuringARun() {
    Bench bench;
    bench.Choose(bench.Data("a.dat"), 1);
    // Bench::Start would return only after the run had ended, so the same steps are written out
    // here to look at the form in between. The script sleeps for one second after writing its
    // result.
    qputenv("KORVAL_STUB_SIZE", "200");
    qputenv("KORVAL_STUB_EXIT", "0");
    qputenv("KORVAL_STUB_SLEEP", "1");
    QSignalSpy finished(bench.form.get(), &TForm1::RunFinished);
    bench.form->StartBtn->click();
    // Checked with no event processing since the click, so the click itself must switch the form
    // to its running state and return while the engine is still at work.
    QVERIFY(bench.form->Running());
    QVERIFY(!bench.form->StartBtn->isEnabled());
    QVERIFY(!bench.form->RunProgress->isHidden());
    // The event loop runs meanwhile: a timer fires before the engine ends.
    bool ticked = false;
    // The timer can fire only while finished.wait() below processes events. Its 50 ms are well
    // inside the script's one second.
    QTimer::singleShot(50, [&] { ticked = true; });
    QVERIFY(finished.wait(60000));
    // The variable would otherwise be inherited by every later run and slow it by a second.
    qunsetenv("KORVAL_STUB_SLEEP");
    QVERIFY(ticked);
    QVERIFY(!bench.form->Running());
    QVERIFY(bench.form->StartBtn->isEnabled());
    QVERIFY(bench.form->RunProgress->isHidden());
    // A stub result that is no result file: finished, without totals or report.
    QCOMPARE(OnlyMessage(bench).text, QStringLiteral("Gruppierung beendet!"));
    // The result is 200 zero bytes: long enough to count as finished, but nothing a report or
    // workbook could be made from, so both buttons stay off.
    QVERIFY(!bench.form->BtnViewReport->isEnabled());
    QVERIFY(!bench.form->BtnViewWorkbook->isEnabled());
  }

  // A new option, added once in the form's description, appears in this face and reaches its
  // command line.
  void newOptionOfTheFormReachesTheCommandLine() {
    // The same form class is built from a different description, one that holds an additional
    // list; nothing else about the Bench changes.
    Bench bench({}, true, korval::test::FormWithOutFormat());
    auto* list = bench.form->findChild<QListWidget*>(QStringLiteral("OutFormatList"));
    QVERIFY(list != nullptr);
    QCOMPARE(list->parentWidget()->objectName(), QStringLiteral("GroupBox6"));
    QCOMPARE(list->count(), 3);
    bench.Choose(bench.Data("a.dat"), 1);
    // Row 1 is the second of the three entries, and the option it yields is expected after those
    // of the standard form.
    list->setCurrentRow(1);
    bench.Start();
    QCOMPARE(bench.form->Label1->text(), "korval \"-infile=" + bench.Data("a.dat") +
                                             "\" -informat=MS \"-cw=6.0\" \"-grouper=1.11\" "
                                             "-outformat=MEDSTATDRG");
    QCOMPARE(bench.EngineArguments().last(), QStringLiteral("-outformat=MEDSTATDRG"));
  }

  // What the engine wrote on standard error and the findings beside the result stand in the
  // message; the findings open in the viewer.
  void engineLinesAndFindingsAreShown_data() {
    QTest::addColumn<QString>("error_output");
    QTest::addColumn<QString>("findings");
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");  // FINDINGS: the findings file; CMD: the command line
    const QString header = QStringLiteral("case_id,line,field,value,check,severity,note\r\n");
    QTest::newRow("a warning")
        << "korval: warning: odd input\n"
        << ""
        << "0"
        << "warning"
        << "Gruppierung beendet, aber korval warnt:\rkorval: warning: odd input";
    // A reason from the engine takes the place of the exit code text that runOutcome expects for a
    // silent failure. A blank line, written as two carriage returns, sets off the command line.
    QTest::newRow("a stop") << "korval: cannot read x.dat\n"
                            << ""
                            << "1"
                            << "error"
                            << "Gruppierung fehlgeschlagen:\rkorval: cannot read x.dat\r\rCMD";
    // One data line with severity "error" for case C1 gives 1 case, 1 error and 0 warnings. The
    // message is a warning although the exit code is 0 and standard error is empty.
    QTest::newRow("findings") << "" << header + "C1,3,Age,abc,AGE,error,read as 0\r\n"
                              << "0"
                              << "warning"
                              << QStringLiteral(
                                     "Gruppierung beendet!\r\rBefunde zu 1 Fall (1 Fehler, "
                                     "0 Warnungen):\rFINDINGS");
  }

  void engineLinesAndFindingsAreShown() {
    QFETCH(QString, error_output);
    QFETCH(QString, findings);
    QFETCH(QString, exit);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    Bench bench;
    const QString viewer = bench.Root() + "/viewer";
    WriteText(viewer, kViewerScript, true);
    qputenv("KORVALENER_VIEWER", QFile::encodeName(viewer));
    // An empty value acts like an unset one, because the script tests both variables with -n. Each
    // row can therefore set both without writing an empty findings file.
    qputenv("KORVAL_STUB_STDERR", error_output.toUtf8());
    qputenv("KORVAL_STUB_FINDINGS", findings.toUtf8());
    bench.Choose(bench.Data("a.dat"), 1);
    bench.Start(200, qPrintable(exit));
    // Removed straight after the run so that the scripts of later tests do not write the same
    // lines and findings again.
    qunsetenv("KORVAL_STUB_STDERR");
    qunsetenv("KORVAL_STUB_FINDINGS");

    const Message message = OnlyMessage(bench);
    const QString findings_file = bench.Data("a_drg_findings.csv");
    text.replace(QStringLiteral("FINDINGS"), findings_file);
    // The command line is known only once the form has built it, so the placeholder is filled in
    // after the run.
    text.replace(QStringLiteral("CMD"), bench.form->Label1->text());
    QCOMPARE(message.kind, kind);
    QCOMPARE(message.text, text);
    QCOMPARE(bench.form->BtnViewFindings->isEnabled(), !findings.isEmpty());
    if (findings.isEmpty()) return;
    QCOMPARE(bench.form->FindingsFileName, findings_file);
    bench.form->BtnViewFindings->click();
    QTRY_COMPARE(QString::fromUtf8(ReadText(bench.Root() + "/viewed.txt")), findings_file);
  }

  void platformFileDialogOffersBothFilters() {
    const QTemporaryDir dir;
    const QString file = dir.path() + "/cases.spi";
    WriteText(file, "x");
    QStringList offered;
    QString selected_at_start;
    // Set up first, because OpenFile does not return until the dialog is closed. The lambda may
    // capture locals by reference, since they outlive that call.
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      offered = dialog->nameFilters();
      selected_at_start = dialog->selectedNameFilter();
      dialog->selectNameFilter(offered.value(1));
      dialog->selectFile(file);
      // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call is
      // virtual and still reaches the file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    const QStringList filters{"BFS-Dateien (*.dat)", "SPG Dateien (*.spi)"};
    const std::optional<FileChoice> choice =
        korval::PlatformDialogs()->OpenFile(nullptr, filters, 1);
    QCOMPARE(offered, filters);
    QCOMPARE(selected_at_start, filters[0]);
    QVERIFY(choice.has_value());
    QCOMPARE(choice->file_name, file);
    // The second filter was selected in the dialog and comes back as 2, matching the count from 1
    // on the way in, where index 1 preselected filters[0].
    QCOMPARE(choice->filter_index, 2);
  }

  void platformMessageShowsLinesAsText() {
    QString shown;
    // Starts with a value other than the expected one, so the check below cannot pass unless the
    // box was really seen.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      shown = box->text();
      format = box->textFormat();
      buttons = box->standardButtons();
      // Closes the box, without which ShowInformation would not return.
      box->accept();
    });
    korval::PlatformDialogs()->ShowInformation(nullptr, "Groupererror:\r<b>korval</b>");
    // The form's messages separate lines with a carriage return, which has to become a line feed
    // for the box. Plain text keeps the tags visible as typed, so a file name or engine line
    // containing markup is shown literally.
    QCOMPARE(shown, QStringLiteral("Groupererror:\n<b>korval</b>"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

 private:
  QString saved_dir_;
  QByteArray saved_home_;
  QByteArray saved_viewer_;
};

int main(int argc, char** argv) {
  // Lets the tests run without a display, while a platform chosen by the caller is respected. It
  // has to come before the QApplication, which loads the platform plugin in its constructor.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  FormTest test;
  // The return value counts the failed tests, so the process ends with 0 only when none failed.
  return QTest::qExec(&test, argc, argv);
}

#include "korvalener_main_test.moc"
