/*
 * Builds every widget of the main dialog and fills a MainDialogControls with pointers to them,
 * leaving all behaviour to the dialog. BuildMainDialogControls makes the Source, Destination and
 * Options group boxes in that order. Each helper stores its widgets into the one shared struct as
 * it creates them. The groups are then stacked in a fixed-size vertical layout with the footer
 * below. Source and Destination both go through LayOutSide, so each side puts its path, encoding
 * and the two lists on the same rows relative to where it starts. Every widget is parented to the
 * dialog or one of its groups, so Qt frees them with the dialog.
 */
#include "converter/app/main_dialog_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/qt/link_label.h"
#include "common/qt/picture_label.h"
#include "converter/app/path_text.h"
#include "converter/app/quenlite_links.h"
#include "converter/core/version.h"

namespace quenlite::app {

namespace {

// Narrow margins and spacing inside a group box.
void Compact(QLayout* layout) {
  // Every group's top layout gets these margins (left and right 8, top and bottom 4) and 3 pixels
  // of spacing, so all three groups share the same inner room.
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(3);
}

// Path and code page boxes are display-only. The font is passed in so that path boxes can take
// PathFont while the encoding boxes keep the dialog's own font.
QLineEdit* DisplayBox(QWidget* parent, const QFont& font) {
  auto* box = new QLineEdit(parent);
  box->setReadOnly(true);  // written by the program, never read back
  box->setFont(font);
  return box;
}

// The fixed 32-pixel width makes the "..." buttons and the encoding buttons line up in column 2 of
// each side's grid.
QPushButton* BrowseButton(QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("..."), parent);
  b->setFixedWidth(32);
  return b;
}

// One side of the batch, Source or Destination, from grid row `row` down: the path box and its
// "..." button, the code page box and its button, and the Format and Tag Type lists in a row.
void LayOutSide(QGridLayout* grid, int row, QWidget* group, QLineEdit* path, QPushButton* browse,
                QLineEdit* encoding, QPushButton* encoding_button, QComboBox* format,
                QComboBox* tag_type) {
  // The path box spans columns 0 and 1, above the label and box pair of the next row, and its
  // button sits in column 2. Starting at row 1, Source fills rows 1 to 3; starting at row 0,
  // Destination fills rows 0 to 2.
  grid->addWidget(path, row, 0, 1, 2);
  grid->addWidget(browse, row, 2);
  grid->addWidget(new QLabel(QStringLiteral("Encoding"), group), row + 1, 0);
  grid->addWidget(encoding, row + 1, 1);
  grid->addWidget(encoding_button, row + 1, 2);
  // Format and Tag Type share one cell spanning columns 1 and 2. Both lists have stretch factor 1,
  // so they split the spare width evenly.
  auto* lists = new QHBoxLayout;
  lists->addWidget(format, 1);
  lists->addSpacing(8);
  lists->addWidget(new QLabel(QStringLiteral("Tag Type"), group));
  lists->addWidget(tag_type, 1);
  grid->addWidget(new QLabel(QStringLiteral("Format"), group), row + 2, 0);
  grid->addLayout(lists, row + 2, 1, 1, 2);
  // Only column 1 stretches, so a wider group widens the boxes while the labels and buttons keep
  // their size.
  grid->setColumnStretch(1, 1);
}

QGroupBox* BuildSource(QDialog* dialog, MainDialogControls& c) {
  auto* source = new QGroupBox(QStringLiteral("Source"), dialog);
  c.from_files = new QRadioButton(QStringLiteral("From file(s)"), source);
  c.from_directory = new QRadioButton(QStringLiteral("From directory"), source);
  c.recursive = new QCheckBox(QStringLiteral("Recursive subdirectories"), source);
  c.source_path = DisplayBox(source, PathFont());
  c.source_browse = BrowseButton(source);
  // As the default button of the dialog, the Source "..." button is pressed by Enter.
  c.source_browse->setDefault(true);
  c.source_encoding = DisplayBox(source, dialog->font());
  c.source_encoding_button = BrowseButton(source);
  c.source_format = new QComboBox(source);
  // The item order is what the dialog gets as an index in FormatChosen and TagTypeChosen. Here
  // index 0 is the automatic choice, while the Destination lists start with Plain Text and None.
  c.source_format->addItems({QStringLiteral("Automatically Detect"), QStringLiteral("Kra Lyric"),
                             QStringLiteral("Lrc Lyric")});
  c.source_tag_type = new QComboBox(source);
  c.source_tag_type->addItems({QStringLiteral("Automatically Detect"), QStringLiteral("HTML Tags"),
                               QStringLiteral("VEXA BBS Tags"), QStringLiteral("Brackets")});

  auto* grid = new QGridLayout(source);
  Compact(grid);
  auto* modes = new QHBoxLayout;
  modes->addWidget(c.from_files);
  modes->addWidget(c.from_directory);
  modes->addWidget(c.recursive);
  modes->addStretch();
  // The mode row takes row 0 across all three columns, which is why this side's grid starts at row
  // 1.
  grid->addLayout(modes, 0, 0, 1, 3);
  LayOutSide(grid, 1, source, c.source_path, c.source_browse, c.source_encoding,
             c.source_encoding_button, c.source_format, c.source_tag_type);
  return source;
}

QGroupBox* BuildDestination(QDialog* dialog, MainDialogControls& c) {
  auto* destination = new QGroupBox(QStringLiteral("Destination"), dialog);
  c.destination_path = DisplayBox(destination, PathFont());
  c.destination_browse = BrowseButton(destination);
  c.destination_encoding = DisplayBox(destination, dialog->font());
  c.destination_encoding_button = BrowseButton(destination);
  c.destination_format = new QComboBox(destination);
  c.destination_format->addItems(
      {QStringLiteral("Plain Text"), QStringLiteral("Kra Lyric"), QStringLiteral("Lrc Lyric")});
  c.destination_tag_type = new QComboBox(destination);
  c.destination_tag_type->addItems({QStringLiteral("None"), QStringLiteral("HTML Tags"),
                                    QStringLiteral("VEXA BBS Tags"), QStringLiteral("Brackets")});

  auto* grid = new QGridLayout(destination);
  Compact(grid);
  // Destination has no mode row, so its side starts at row 0 of its own grid.
  LayOutSide(grid, 0, destination, c.destination_path, c.destination_browse, c.destination_encoding,
             c.destination_encoding_button, c.destination_format, c.destination_tag_type);
  return destination;
}

// The check boxes top to bottom, "more ..." at the top right, Reset and Start at the bottom right.
QGroupBox* BuildOptions(QDialog* dialog, MainDialogControls& c) {
  auto* options = new QGroupBox(QStringLiteral("Options"), dialog);
  // Makes a check box parented to the Options group from a UTF-8 literal.
  auto check = [options](const char* text) {
    return new QCheckBox(QString::fromUtf8(text), options);
  };
  c.show_status = check("Show status window");
  c.content_conversion = check("Perform encoding conversion with content");
  c.file_name_conversion = check("Perform encoding conversion with file name");
  c.format_conversion = check("Perform format conversion");
  c.tag_type_conversion = check("Perform tag type conversion");
  c.split_album = check("Split album name to directory");
  c.auto_rename = check("Automatically rename destination file");
  c.force_unicode = check("Force unicode check");
  c.add_break = check("Add <br> when a line ends");
  c.more = new common::qt::LinkLabel(QStringLiteral("more ..."), options);
  // Room for the longer text from the start, so that the dialog keeps its size when it changes.
  c.more->setMinimumWidth(
      c.more->fontMetrics().horizontalAdvance(QStringLiteral("(activated) more ...")) + 4);
  c.more->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  c.reset = new QPushButton(QStringLiteral("Reset"), options);
  c.start = new QPushButton(QStringLiteral("Start"), options);

  auto* row = new QHBoxLayout(options);
  Compact(row);
  auto* boxes = new QVBoxLayout;
  boxes->setSpacing(0);  // check boxes carry their own room
  // This list, not the order of creation above, decides the top-to-bottom order of the boxes.
  for (QCheckBox* b :
       {c.show_status, c.content_conversion, c.file_name_conversion, c.format_conversion,
        c.tag_type_conversion, c.split_album, c.auto_rename, c.force_unicode, c.add_break})
    boxes->addWidget(b);
  // Stretch factor 1 gives the spare width to the check boxes, while the side column keeps its
  // natural width.
  row->addLayout(boxes, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(c.more, 0, Qt::AlignRight);
  // The stretch pushes Reset and Start to the bottom while "more ..." stays at the top.
  side->addStretch();
  side->addWidget(c.reset);
  side->addWidget(c.start);
  row->addLayout(side);
  return options;
}

// Below the groups: the progress bar, the banner, the version and manual links and the credits.
void BuildFooter(QDialog* dialog, QVBoxLayout* layout, MainDialogControls& c) {
  c.progress = new QProgressBar(dialog);
  c.progress->setTextVisible(false);
  // A range of 0 to 1 at value 0 draws an empty bar with no percentage. A 0 to 0 range would
  // instead make Qt show a busy indicator.
  c.progress->setRange(0, 1);
  c.progress->setValue(0);

  c.banner = new common::qt::PictureLabel(dialog);
  c.banner->setPixmap(QPixmap(QStringLiteral(":/quenlite/banner.png")));
  // The banner's 420-pixel width matches the minimum width given to each group below.
  c.banner->setFixedSize(420, 120);
  c.banner->setToolTip(HomePageUrl().toString());
  // fromLatin1 maps each byte of VersionText to one character.
  c.version = new common::qt::LinkLabel(QString::fromLatin1(VersionText()), dialog);
  c.manual = new common::qt::LinkLabel(QStringLiteral("Online Manual"), dialog);
  auto* rights = new QLabel(QStringLiteral("(C) 2005-2006 the Quenlite developers"), dialog);
  auto* credits =
      new QLabel(QStringLiteral("Thanks to everyone who sent lyrics and reports."), dialog);
  auto* contact =
      new QLabel(QStringLiteral("Questions and bug reports: see the home page."), dialog);

  layout->addWidget(c.progress);
  layout->addWidget(c.banner, 0, Qt::AlignHCenter);
  auto* links = new QHBoxLayout;
  links->addWidget(c.version);
  links->addStretch();
  links->addWidget(c.manual);
  layout->addLayout(links);
  auto* notes = new QVBoxLayout;
  notes->setSpacing(0);
  notes->addWidget(rights);
  notes->addWidget(credits);
  notes->addWidget(contact);
  layout->addLayout(notes);
}

}  // namespace

MainDialogControls BuildMainDialogControls(QDialog* dialog) {
  // Value-initialised, so every pointer starts null until its builder sets it.
  MainDialogControls c{};
  // A braced list is evaluated left to right, so the builders run Source, Destination, Options,
  // all writing into the same c. The array also fixes the groups' vertical order.
  QWidget* groups[] = {BuildSource(dialog, c), BuildDestination(dialog, c),
                       BuildOptions(dialog, c)};

  // Spacing is kept tight so that the whole dialog, Start included, fits a 768-pixel screen.
  auto* layout = new QVBoxLayout(dialog);
  // SetFixedSize makes the dialog exactly its layout's size hint. The user cannot resize it, and
  // it resizes itself when its contents change.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setSpacing(3);
  layout->setContentsMargins(9, 6, 9, 6);
  for (QWidget* group : groups) {
    layout->addWidget(group);
    // Each group is at least 420 pixels wide, the banner's width, so the groups line up with it.
    group->setMinimumWidth(420);
  }
  // The footer is appended to the same layout, so it sits below Options.
  BuildFooter(dialog, layout, c);
  return c;
}

}  // namespace quenlite::app
