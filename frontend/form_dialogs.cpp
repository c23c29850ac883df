/*
 * Shows the file-open dialog and the message boxes as modal Qt dialogs, so each call blocks until
 * the user closes the dialog. The kinds of message share one routine and differ in icon and title.
 * Filter entries count from 1 for the caller and from 0 in the list of names, so OpenFile converts
 * on the way in and on the way out.
 */
#include "frontend/form_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace korval {

namespace {

// The window's messages separate their lines with a carriage return; a Qt label breaks lines
// only at a line feed.
QString ShownText(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

class QtDialogs final : public TFormDialogs {
 public:
  std::optional<FileChoice> OpenFile(QWidget* parent, const QStringList& name_filters,
                                     int filter_index) override {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters);
    // An index outside the list, such as 0, leaves Qt's own preselection in place.
    if (filter_index >= 1 && filter_index <= name_filters.size())
      dialog.selectNameFilter(name_filters[filter_index - 1]);
    // An accepted dialog without a file counts as cancelled, so first() below never meets an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    FileChoice choice;
    choice.file_name = dialog.selectedFiles().first();
    // With the third filter selected indexOf gives 2 and the caller gets 3; a filter text that is
    // not in the list gives -1, and the caller's own index goes back.
    const qsizetype chosen = name_filters.indexOf(dialog.selectedNameFilter());
    choice.filter_index = chosen >= 0 ? static_cast<int>(chosen) + 1 : filter_index;
    return choice;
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

 private:
  static void Show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                   const QString& text) {
    QMessageBox box(icon, title, ShownText(text), QMessageBox::Ok, parent);
    // File names and command lines are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
};

}  // namespace

QString MessageBoxTitle(FormMessage::Kind kind) {
  const std::string_view title = MessageTitle(kind);
  // A string_view need not end in a null character, so its length goes along.
  return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

std::unique_ptr<TFormDialogs> PlatformDialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace korval
