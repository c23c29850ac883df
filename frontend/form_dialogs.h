// The window's dialogs: the file-open dialog and the message boxes. The form reaches them only
// through TFormDialogs, so that tests put a recorder in their place and never block on a modal
// dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "frontend/run_launcher.h"

class QWidget;

namespace korval {

// A file chosen in the file-open dialog, with the filter entry (1-based) selected when it closed.
struct FileChoice {
  QString file_name;
  int filter_index = 1;
};

class TFormDialogs {
 public:
  virtual ~TFormDialogs() = default;
  // Shows a file-open dialog offering `name_filters` (Qt form, e.g. "BFS-Dateien (*.dat)") with
  // entry `filter_index` (1-based) selected. Empty when the user cancels.
  virtual std::optional<FileChoice> OpenFile(QWidget* parent, const QStringList& name_filters,
                                             int filter_index) = 0;
  // Modal message boxes with a single OK button. "\r" separates the lines of `text`.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  virtual void ShowInformation(QWidget* parent, const QString& text) = 0;
  // A finished run that the engine warned of, or that has findings.
  virtual void ShowWarning(QWidget* parent, const QString& text) { ShowInformation(parent, text); }
};

// The platform's dialogs: QFileDialog and QMessageBox.
std::unique_ptr<TFormDialogs> PlatformDialogs();

// The title of a message box of `kind`.
QString MessageBoxTitle(FormMessage::Kind kind);

}  // namespace korval
