/*
 * Draws the captioned panel, lays out the radio group and runs the file-open dialog for the form.
 * The radio group keeps its buttons in item order, so that layout, reading and setting of the
 * choice share one 0-based index. The open dialog hands its stored filter entry to TFormDialogs
 * and keeps what comes back for the next call.
 */
#include "frontend/form_controls.h"

#include <QPainter>
#include <QRadioButton>

#include "frontend/form_dialogs.h"

namespace korval {

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void TPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void TPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (caption_.isEmpty()) return;
  QPainter painter(this);
  painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

namespace {

// Room above the first radio button for the group box's caption, and below the last one.
constexpr int kRadioTop = 16;
constexpr int kRadioBottom = 4;
constexpr int kRadioLeft = 8;
constexpr int kRadioHeight = 17;

}  // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent) {
  for (const QString& item : items) {
    auto* button = new QRadioButton(item, this);
    // The group box is the parent and deletes the buttons; the vector only points to them.
    buttons_.push_back(button);
  }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  // Each item gets an equal share of the box's height, its button centred in that share.
  const int count = Count();
  if (count == 0) return;
  // In a box 120 high with three items the share is 100 / 3 = 33, and each button sits (33 - 17) /
  // 2 = 8 below the top of its share, at 24, 57 and 90.
  const int share = (height() - kRadioTop - kRadioBottom) / count;
  for (int i = 0; i < count; ++i) {
    buttons_[i]->setGeometry(kRadioLeft, kRadioTop + i * share + (share - kRadioHeight) / 2,
                             width() - 2 * kRadioLeft, kRadioHeight);
  }
}

QStringList TRadioGroup::Items() const {
  QStringList items;
  for (const QRadioButton* button : buttons_) items << button->text();
  return items;
}

int TRadioGroup::ItemIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (buttons_[i]->isChecked()) return i;
  return -1;
}

void TRadioGroup::SetItemIndex(int index) {
  // An index outside the items, -1 included, leaves the present choice as it is.
  if (index >= 0 && index < Count()) buttons_[index]->setChecked(true);
}

TOpenDialog::TOpenDialog(const QString& filter, TFormDialogs* dialogs, QObject* parent)
    : QObject(parent), filter_(filter), dialogs_(dialogs) {}

QStringList TOpenDialog::NameFilters() const {
  const QStringList parts = filter_.split(QLatin1Char('|'));
  QStringList names;
  // Even parts are descriptions, odd ones patterns; a last description without a pattern is left
  // out.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) names << parts[i];
  return names;
}

bool TOpenDialog::Execute(QWidget* parent) {
  const std::optional<FileChoice> choice = dialogs_->OpenFile(parent, NameFilters(), filter_index_);
  if (!choice) return false;
  file_name_ = choice->file_name;
  filter_index_ = choice->filter_index;
  return true;
}

}  // namespace korval
