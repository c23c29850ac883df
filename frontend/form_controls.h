// Small controls that the window needs beyond Qt's own: a panel that shows its caption, a radio
// group that counts its items, and the file-open dialog as a component of the form.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QRadioButton;
class QWidget;

namespace korval {

class TFormDialogs;

// A raised panel with its caption drawn in the middle (where no child covers it).
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// A group box of radio buttons, one per item, laid out top to bottom over the box; exactly one
// item is chosen once ItemIndex has been set.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
  QStringList Items() const;
  QRadioButton* Button(int index) const { return buttons_[index]; }
  int Count() const { return static_cast<int>(buttons_.size()); }
  // The chosen item, 0-based; -1 when none is chosen.
  int ItemIndex() const;
  void SetItemIndex(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QVector<QRadioButton*> buttons_;
};

// The form's file-open dialog: its filter text (pairs of description and pattern joined by "|")
// and the entry selected (1-based), which stays selected for the next time and is updated only
// when a file is chosen. It shows itself through the form's dialogs.
class TOpenDialog : public QObject {
  Q_OBJECT
 public:
  TOpenDialog(const QString& filter, TFormDialogs* dialogs, QObject* parent);
  QString Filter() const { return filter_; }
  // The filter as Qt's dialog takes it: one "description" per entry, e.g. "BFS-Dateien (*.dat)".
  QStringList NameFilters() const;
  int FilterIndex() const { return filter_index_; }
  QString FileName() const { return file_name_; }
  // Shows the dialog over `parent`; true when a file was chosen.
  bool Execute(QWidget* parent);

 private:
  QString filter_;
  int filter_index_ = 1;
  QString file_name_;
  TFormDialogs* dialogs_;
};

}  // namespace korval
