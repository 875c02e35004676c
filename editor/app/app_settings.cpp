/*
 * Saves and restores the editor's remembered state in a per-user QSettings store. The window's
 * geometry, switches and last choices go under fixed keys; the Export dialog's options go into an
 * "export" group, and its two text styles go into their own groups. Loading is tolerant of missing
 * data: absent keys keep the caller's values, and out-of-range numbers are ignored. The save and
 * load functions for each part must use the same key names, because each load reads back only what
 * its matching save wrote.
 */
#include "editor/app/app_settings.h"

#include "editor/app/qt_text.h"

namespace orvi {

std::unique_ptr<QSettings> OpenAppSettings() {
  // The organisation name and the application name are both "orvi"; together they decide where the
  // native settings store lives.
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("orvi"), QStringLiteral("orvi"));
}

void SaveWindowState(QSettings& settings, const WindowState& state) {
  settings.setValue(QStringLiteral("window/geometry"), state.geometry);
  settings.setValue(QStringLiteral("switches/autoHint"), state.auto_hint);
  settings.setValue(QStringLiteral("switches/multipleSelect"), state.multiple_select);
  settings.setValue(QStringLiteral("switches/ctrlLock"), state.ctrl_lock);
  settings.setValue(QStringLiteral("switches/readingsAboveText"), state.readings_shown);
  settings.setValue(QStringLiteral("switches/statusBar"), state.status_bar);
  settings.setValue(QStringLiteral("switches/autoDetect"), state.auto_detect);
  settings.setValue(QStringLiteral("switches/scope"), state.scope);
  settings.setValue(QStringLiteral("switches/mode"), state.mode);
  // A zero code page is not written, so an earlier saved code page survives a run in which none
  // was chosen.
  if (state.code_page != 0) settings.setValue(QStringLiteral("codePage"), state.code_page);
  settings.setValue(QStringLiteral("lastFolder"), state.last_folder);
}

void LoadWindowState(const QSettings& settings, WindowState& state) {
  // The geometry has no default: a missing key gives an empty byte array.
  state.geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
  const auto flag = [&settings](const char* key, bool& value) {
    // The current value is passed as the default, so a missing key leaves the flag as it was.
    value = settings.value(QLatin1String(key), value).toBool();
  };
  flag("switches/autoHint", state.auto_hint);
  flag("switches/multipleSelect", state.multiple_select);
  flag("switches/ctrlLock", state.ctrl_lock);
  flag("switches/readingsAboveText", state.readings_shown);
  flag("switches/statusBar", state.status_bar);
  flag("switches/autoDetect", state.auto_detect);
  state.scope = settings.value(QStringLiteral("switches/scope"), state.scope).toInt();
  state.mode = settings.value(QStringLiteral("switches/mode"), state.mode).toInt();
  // Written as an unsigned number and read back with toUInt; a missing key keeps the current code
  // page.
  state.code_page = settings.value(QStringLiteral("codePage"), state.code_page).toUInt();
  state.last_folder = settings.value(QStringLiteral("lastFolder"), state.last_folder).toString();
}

namespace {

void SaveStyle(QSettings& settings, const QString& group, const StyleControls& style) {
  settings.beginGroup(group);
  // An empty optional is stored as -1, which LoadStyle reads as "no index".
  settings.setValue(QStringLiteral("colour"), style.colour_index ? *style.colour_index : -1);
  // Widened to qlonglong so that any 24-bit colour and the -1 marker fit in one signed value.
  settings.setValue(QStringLiteral("custom"),
                    style.custom_colour ? static_cast<qlonglong>(*style.custom_colour) : -1LL);
  settings.setValue(QStringLiteral("font"), ToQString(style.font));
  settings.setValue(QStringLiteral("size"), ToQString(style.size));
  settings.setValue(QStringLiteral("bold"), style.bold);
  settings.setValue(QStringLiteral("italic"), style.italic);
  settings.endGroup();
}

void LoadStyle(const QSettings& settings, const QString& group, StyleControls& style) {
  // Full "group/name" keys are built by hand because `settings` is const here and beginGroup
  // cannot be called on it.
  const auto key = [&group](const char* name) {
    return group + QLatin1Char('/') + QLatin1String(name);
  };
  // A style with no stored colour key is taken as never saved: the whole style keeps the caller's
  // values.
  if (!settings.contains(key("colour"))) return;
  const int colour = settings.value(key("colour")).toInt();
  const qlonglong custom = settings.value(key("custom")).toLongLong();
  // Both colours are cleared first, so a stored -1 or an out-of-range number leaves that colour
  // unset rather than keeping an older value.
  style.colour_index.reset();
  style.custom_colour.reset();
  // For example, a stored 3 with kColourList holding more than three entries sets index 3, while
  // 99 or -1 leaves no index.
  if (colour >= 0 && colour < static_cast<int>(kColourList.size())) style.colour_index = colour;
  // Only 0 to 0xFFFFFF, the 24-bit RGB range, is accepted as a custom colour.
  if (custom >= 0 && custom <= 0xFFFFFF) style.custom_colour = static_cast<std::uint32_t>(custom);
  // Font and size have no default: if the keys are missing they come back as empty strings.
  style.font = FromQString(settings.value(key("font")).toString());
  style.size = FromQString(settings.value(key("size")).toString());
  style.bold = settings.value(key("bold")).toBool();
  style.italic = settings.value(key("italic")).toBool();
}

}  // namespace

void SaveExportSettings(QSettings& settings, const ExportSettings& values) {
  settings.beginGroup(QStringLiteral("export"));
  // The dialect is stored as its underlying integer, and LoadExportSettings maps it back.
  settings.setValue(QStringLiteral("tagType"), static_cast<int>(values.options.tag_type));
  settings.setValue(QStringLiteral("styles"), values.options.styles_enabled);
  settings.setValue(QStringLiteral("addBr"), values.options.add_br);
  settings.setValue(QStringLiteral("useCss"), values.options.use_css);
  settings.setValue(QStringLiteral("blackAsDefault"), values.options.black_as_default);
  settings.endGroup();
  SaveStyle(settings, QStringLiteral("exportKanji"), values.kanji);
  SaveStyle(settings, QStringLiteral("exportKana"), values.kana);
}

void LoadExportSettings(const QSettings& settings, ExportSettings& values) {
  const auto flag = [&settings](const char* name, bool& value) {
    const QString key = QStringLiteral("export/") + QLatin1String(name);
    // contains is checked first, so a missing key leaves the flag alone instead of reading it as
    // false.
    if (settings.contains(key)) value = settings.value(key).toBool();
  };
  const QVariant type = settings.value(QStringLiteral("export/tagType"));
  // An invalid QVariant means the key was never written.
  if (type.isValid()) {
    const int t = type.toInt();
    // The stored number is accepted only if it equals one of the three known dialects; any other
    // number keeps the current tag type.
    for (common::MarkupDialect d : {common::MarkupDialect::Html, common::MarkupDialect::Bbs,
                                    common::MarkupDialect::Brackets}) {
      if (static_cast<int>(d) == t) values.options.tag_type = d;
    }
  }
  flag("styles", values.options.styles_enabled);
  flag("addBr", values.options.add_br);
  flag("useCss", values.options.use_css);
  flag("blackAsDefault", values.options.black_as_default);
  LoadStyle(settings, QStringLiteral("exportKanji"), values.kanji);
  LoadStyle(settings, QStringLiteral("exportKana"), values.kana);
}

}  // namespace orvi
