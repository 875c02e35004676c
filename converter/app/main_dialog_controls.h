#pragma once

// The controls of Quenlite's main dialog and the builder that makes and lays them out: the
// Source, Destination and Options groups, the progress bar, the banner, the links and the
// credits. What the controls do is wired by the main dialog.

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace common::qt {
class LinkLabel;
class PictureLabel;
}  // namespace common::qt

namespace quenlite::app {

// Every control of the main dialog, top to bottom; the dialog owns the widgets.
struct MainDialogControls {
  QRadioButton* from_files;
  QRadioButton* from_directory;
  QCheckBox* recursive;
  QLineEdit* source_path;
  QPushButton* source_browse;
  QLineEdit* source_encoding;
  QPushButton* source_encoding_button;
  QComboBox* source_format;
  QComboBox* source_tag_type;
  QLineEdit* destination_path;
  QPushButton* destination_browse;
  QLineEdit* destination_encoding;
  QPushButton* destination_encoding_button;
  QComboBox* destination_format;
  QComboBox* destination_tag_type;
  QCheckBox* show_status;
  QCheckBox* content_conversion;
  QCheckBox* file_name_conversion;
  QCheckBox* format_conversion;
  QCheckBox* tag_type_conversion;
  QCheckBox* split_album;
  QCheckBox* auto_rename;
  QCheckBox* force_unicode;
  QCheckBox* add_break;
  common::qt::LinkLabel* more;
  QPushButton* reset;
  QPushButton* start;
  QProgressBar* progress;
  common::qt::PictureLabel* banner;
  common::qt::LinkLabel* version;
  common::qt::LinkLabel* manual;
};

// Makes every control as a child of `dialog` and lays them out in it, with the texts and the
// list items in their order; the controls are left unchecked and unconnected.
MainDialogControls BuildMainDialogControls(QDialog* dialog);

}  // namespace quenlite::app
