// The Win32 face in the test's own process (under Wine with a virtual X server): its controls
// follow the form's description, a click on a list item or a radio button reaches the model, a
// new option of the form reaches the command line, and a run shows its busy state and outcome.
#include "frontend/win32_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/frontend/extended_form.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A program folder with the stand-in engine, a data folder, and the window on them; messages
// and the file dialog answered by the test.
class Bench {
 public:
  explicit Bench(const FormDescription& form = KorvalenerForm()) : window(form, {}, prog.path()) {
    WriteFile(prog / "korval.exe", ReadFile(KORVAL_ENGINE_STUB));
    window.show_message = [this](const FormMessage& message) { messages.push_back(message); };
    window.choose_file = [this]() -> std::optional<std::pair<std::wstring, int>> {
      if (answer.empty()) return std::nullopt;
      return std::make_pair(answer, answer_filter);
    };
    ::ShowWindow(window.Window(), SW_SHOWNORMAL);
  }

  // Lets the window handle what is pending, until `done` or `seconds` have passed.
  template <typename Done>
  bool Pump(Done done, int seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // "Öffnen", answered with `name` in the data folder.
  void Choose(const std::string& name, int filter = 1) {
    answer = WideText(data / name);
    answer_filter = filter;
    Click(kOpenBtn);
  }
  void Click(std::string_view control) { ::SendMessageW(window.Control(control), BM_CLICK, 0, 0); }
  // A click of the mouse on item `item` of the list box `control`.
  void ClickItem(std::string_view control, int item) {
    HWND list = window.Control(control);
    const int height = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const LPARAM at = MAKELPARAM(8, item * height + height / 2);
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(list, WM_LBUTTONUP, 0, at);
  }
  std::string Text(std::string_view control) {
    wchar_t buf[4096] = {};
    ::GetWindowTextW(window.Control(control), buf, 4096);
    return Utf8Text(buf);
  }
  bool On(std::string_view control) { return ::IsWindowEnabled(window.Control(control)) != FALSE; }
  // Starts the engine and waits for the message of its outcome.
  FormMessage Run() {
    messages.clear();
    Click(kStartBtn);
    EXPECT_TRUE(Pump([this] { return !messages.empty(); }));
    return messages.empty() ? FormMessage{} : messages.back();
  }

  TempDir prog;
  TempDir data;
  Win32Form window;
  std::vector<FormMessage> messages;
  std::wstring answer;
  int answer_filter = 1;
};

TEST(Win32Form, ControlsFollowTheForm) {
  Bench bench;
  const FormDescription& form = KorvalenerForm();
  wchar_t title[256] = {};
  ::GetWindowTextW(bench.window.Window(), title, 256);
  EXPECT_EQ(Utf8Text(title), "Korvalen 6.0/1.11/2011/DLL 31.12.2010");
  RECT client;
  ::GetClientRect(bench.window.Window(), &client);
  EXPECT_EQ(client.right, 659);
  EXPECT_EQ(client.bottom, 296);
  for (const FormControl& control : form.controls) {
    SCOPED_TRACE(control.name);
    HWND hwnd = bench.window.Control(control.name);
    ASSERT_NE(hwnd, nullptr);
    HWND parent =
        control.parent.empty() ? bench.window.Window() : bench.window.Control(control.parent);
    EXPECT_EQ(::GetParent(hwnd), parent);
    RECT place;
    ::GetWindowRect(hwnd, &place);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
    if (control.FillsParent()) {
      RECT inside;
      ::GetClientRect(parent, &inside);
      EXPECT_GE(place.left, 0);
      EXPECT_LE(place.right, inside.right);
      EXPECT_GE(place.right - place.left, inside.right - 8);
    } else {
      EXPECT_EQ(place.left, control.place.left);
      EXPECT_EQ(place.top, control.place.top);
      EXPECT_EQ(place.bottom - place.top, control.place.height);
      EXPECT_GE(place.right - place.left, control.place.width);
    }
    EXPECT_EQ(::IsWindowEnabled(hwnd) != FALSE, control.enabled);
  }
  EXPECT_EQ(bench.Text(kOpenLabel), "Keine Datei gewählt");
  EXPECT_EQ(::SendMessageW(bench.window.Control(kGrouperList), LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(::SendMessageW(bench.window.Control(kGrouperList), LB_GETCOUNT, 0, 0), 4);
  HWND keine = ::GetDlgItem(bench.window.Control(kSprache), RadioItemId(form, kSprache, 0));
  EXPECT_EQ(::SendMessageW(keine, BM_GETCHECK, 0, 0), BST_CHECKED);
}

// The same form state gives the same command line as on Linux; the clicks reach the model.
TEST(Win32Form, ClicksReachTheCommandLine) {
  Bench bench;
  bench.Choose("a.dat");
  EXPECT_EQ(bench.Text(kOpenLabel), bench.data / "a.dat");
  EXPECT_EQ(bench.Text(kSaveLabel), bench.data / "a_drg.txt");
  EXPECT_TRUE(bench.On(kStartBtn));
  bench.ClickItem(kGrouperList, 1);
  ::SendMessageW(
      ::GetDlgItem(bench.window.Control(kSprache), RadioItemId(KorvalenerForm(), kSprache, 2)),
      BM_CLICK, 0, 0);
  WriteFile(bench.prog / "stub.txt", "size=200\n");
  const FormMessage message = bench.Run();
  EXPECT_EQ(message.text, "Gruppierung beendet!");
  EXPECT_EQ(bench.Text(kLabel1), "korval \"-infile=" + (bench.data / "a.dat") +
                                     "\" -informat=MS \"-cw=6.0\" \"-grouper=1.9\" -language=F");
  EXPECT_EQ(
      ReadFile(bench.prog / "args.txt"),
      "-infile=" + (bench.data / "a.dat") + "\n-informat=MS\n-cw=6.0\n-grouper=1.9\n-language=F\n");
  EXPECT_TRUE(bench.On(kBtnViewDest));
}

// A new option, added once in the form's description, reaches this face's command line too.
TEST(Win32Form, ANewOptionOfTheFormReachesTheCommandLine) {
  Bench bench(test::FormWithOutFormat());
  ASSERT_NE(bench.window.Control("OutFormatList"), nullptr);
  bench.Choose("a.dat");
  bench.ClickItem("OutFormatList", 2);
  WriteFile(bench.prog / "stub.txt", "size=200\n");
  bench.Run();
  EXPECT_EQ(bench.Text(kLabel1),
            "korval \"-infile=" + (bench.data / "a.dat") +
                "\" -informat=MS \"-cw=6.0\" \"-grouper=1.11\" -outformat=DRGPRF");
}

TEST(Win32Form, ARunShowsItsBusyStateThenItsOutcome) {
  Bench bench;
  bench.Choose("a.dat");
  const std::string findings = bench.prog / "findings.csv";
  WriteFile(findings,
            "case_id,line,field,value,check,severity,note\r\nC1,3,Age,abc,A,error,read as 0\r\n");
  WriteFile(bench.prog / "stub.txt", "result_from=" + test::TestDataDir() +
                                         "data_check/medstat_long_6.0_1.11.txt\nfindings_from=" +
                                         findings + "\nsleep=700\n");
  bench.Click(kStartBtn);
  EXPECT_FALSE(bench.On(kStartBtn));
  EXPECT_TRUE(::IsWindowVisible(bench.window.Control(kRunProgress)));
  ASSERT_TRUE(bench.Pump([&bench] { return !bench.messages.empty(); }));
  EXPECT_TRUE(bench.On(kStartBtn));
  EXPECT_FALSE(::IsWindowVisible(bench.window.Control(kRunProgress)));
  EXPECT_TRUE(bench.On(kBtnViewDest));
  EXPECT_TRUE(bench.On(kBtnViewReport));
  EXPECT_TRUE(bench.On(kBtnViewWorkbook));
  EXPECT_TRUE(bench.On(kBtnViewFindings));
  const FormMessage message = bench.messages.back();
  EXPECT_EQ(message.kind, FormMessage::Kind::kWarning);
  EXPECT_NE(message.text.find("Fälle: 63\r"), std::string::npos) << message.text;
  EXPECT_NE(message.text.find("Befunde zu 1 Fall (1 Fehler, 0 Warnungen):\r" +
                              (bench.data / "a_drg_findings.csv")),
            std::string::npos)
      << message.text;
}

// A name that the engine could not be given is refused with a message naming it.
TEST(Win32Form, AFileNameOutsideTheCodePageIsRefused) {
  const std::wstring name = L"C:\\daten\\\x4E2D\x6587.dat";
  BOOL lost = FALSE;
  char buf[64];
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, buf, sizeof buf, nullptr,
                        &lost);
  if (!lost) GTEST_SKIP() << "the system's code page holds these characters";
  Bench bench;
  bench.answer = name;
  bench.Click(kOpenBtn);
  ASSERT_EQ(bench.messages.size(), 1u);
  EXPECT_EQ(bench.messages[0].kind, FormMessage::Kind::kError);
  EXPECT_NE(bench.messages[0].text.find(Utf8Text(name)), std::string::npos);
  EXPECT_FALSE(bench.On(kStartBtn));
  EXPECT_EQ(bench.Text(kOpenLabel), "Keine Datei gewählt");
}

}  // namespace
}  // namespace korval
