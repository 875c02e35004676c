#pragma once

// The row that ends the editor's small dialogs: OK and Cancel at its right, OK the default.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace orvi {

// Makes the dialog's OK and Cancel buttons and answers the row that holds them.
inline QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("OK"), dialog);
  cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  ok->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace orvi
