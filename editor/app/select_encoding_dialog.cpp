#include "editor/app/select_encoding_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/qt/code_page_list.h"
#include "common/qt/dialog_place.h"
#include "editor/app/qt_text.h"
#include "editor/core/text_file.h"

namespace orvi {

namespace {

constexpr std::size_t kPreviewBytes = 4096;

QString NameOf(common::CodePage cp) { return common::qt::CodePageName(cp); }

// Puts the list's items in the order of their code page numbers (437 before 28605), which is
// how users look for a code page; ordered as text, 1252 would come between 1200 and 20127.
void SortByNumber(QListWidget* list) {
  std::vector<QListWidgetItem*> items;
  items.reserve(static_cast<std::size_t>(list->count()));
  while (list->count() > 0) items.push_back(list->takeItem(0));
  std::stable_sort(items.begin(), items.end(), [](QListWidgetItem* a, QListWidgetItem* b) {
    return a->data(Qt::UserRole).toUInt() < b->data(Qt::UserRole).toUInt();
  });
  for (QListWidgetItem* item : items) list->addItem(item);
}

}  // namespace

SelectEncodingDialog::SelectEncodingDialog(QWidget* owner, common::CodePage start,
                                           common::CodePage ansi, const std::string& bytes,
                                           const QString& file_name,
                                           common::RememberedPlace& place)
    : common::qt::OkOnlyDialog(owner),
      owner_(owner),
      place_(place),
      bytes_(bytes),
      detected_(common::DetectCodePage(bytes)) {
  setWindowTitle(QStringLiteral("Select Encoding"));
  setModal(true);

  auto* prompt =
      new QLabel(QStringLiteral("Select encoding to translate non-unicode text"), this);
  edit_ = new QLineEdit(this);
  edit_->setReadOnly(true);
  list_ = new QListWidget(this);
  list_->setMinimumSize(380, 200);

  common::qt::FillCodePageList(list_);
  SortByNumber(list_);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { SelectFromList(); });

  QVBoxLayout* side = common::qt::MakeCodePageButtons(
      this, {{"Default", ansi}, {"Shift-Jis", 932}, {"G B K", 936}, {"B I G 5", 950}},
      [this](common::CodePage cp) { Choose(cp); }, [this] { SelectFromList(); },
      [this] { Ok(); });

  // What the bytes most likely are, with a button that chooses it.
  detected_label_ = new QLabel(this);
  detected_label_->setTextFormat(Qt::PlainText);
  auto* use = new QPushButton(QStringLiteral("Use It"), this);
  use->setAutoDefault(false);
  // When the guess is sure it is chosen from the start, so that OK (or Enter) reads the text
  // as it most likely is; the label says so.
  const bool sure = detected_ && detected_->confidence >= kSureConfidence;
  if (detected_) {
    detected_label_->setText(QStringLiteral("Looks like: ") + NameOf(detected_->code_page) +
                             (sure ? QStringLiteral(", selected") : QString()));
    const common::CodePage cp = detected_->code_page;
    connect(use, &QPushButton::clicked, this, [this, cp] { Choose(cp); });
  } else {
    detected_label_->setText(QStringLiteral("Looks like: no code page in the list"));
    use->setEnabled(false);
  }
  auto* guess = new QHBoxLayout;
  guess->addWidget(detected_label_, 1);
  guess->addWidget(use);

  auto* file_label = new QLabel(this);
  file_label->setTextFormat(Qt::PlainText);
  file_label->setText(file_name);
  preview_ = new QPlainTextEdit(this);
  preview_->setReadOnly(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  preview_->setFixedHeight(preview_->fontMetrics().lineSpacing() * 5 + 12);

  auto* grid = new QGridLayout(this);
  grid->addWidget(prompt, 0, 0);
  grid->addWidget(edit_, 1, 0);
  grid->addWidget(list_, 2, 0);
  grid->addLayout(side, 1, 1, 2, 1);
  grid->addLayout(guess, 3, 0, 1, 2);
  grid->addWidget(file_label, 4, 0, 1, 2);
  grid->addWidget(preview_, 5, 0, 1, 2);

  Choose(sure ? detected_->code_page : start);
  adjustSize();
  common::qt::PlaceDialog(place_, this, owner_);
}

QPushButton* SelectEncodingDialog::button(const QString& text) const {
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

// The code page's name goes into the box and the list item beginning with it is selected.
void SelectEncodingDialog::Choose(common::CodePage cp) {
  chosen_ = cp;
  edit_->setText(NameOf(cp));
  common::qt::SelectCodePageItem(list_, cp);
  ShowPreview();
}

void SelectEncodingDialog::SelectFromList() {
  const std::optional<common::CodePage> cp = common::qt::SelectedCodePage(list_);
  if (!cp) return;
  edit_->setText(list_->selectedItems().first()->text());
  chosen_ = *cp;
  ShowPreview();
}

// The first lines of the file as the chosen code page reads them.
void SelectEncodingDialog::ShowPreview() {
  std::string_view head(bytes_);
  if (head.size() > kPreviewBytes) {
    head = head.substr(0, kPreviewBytes);
    const std::size_t line_end = head.rfind('\n');
    if (line_end != std::string_view::npos) head = head.substr(0, line_end);
  }
  preview_->setPlainText(ToQString(DecodeCodePageText(head, chosen_).text));
}

void SelectEncodingDialog::Ok() {
  common::qt::RememberPlace(this, place_);
  AcceptOk();
}

}  // namespace orvi
