/*
 * Builds two settings pages once, in their constructors, and from then on only refreshes them.
 * Each constructor lays out its widgets, subscribes to its field and calls sync(), which copies
 * the field's state into the controls and installs their change handlers. A user's choice goes the
 * other way: the handler passes field_.apply a function that returns the changed value, and the
 * subscription runs sync() again. The widgets keep no edits of their own, so the field's state is
 * the single source of what is shown.
 */
#include "settings/ui/dialog/appearance_section.h"

#include <QtCore/QDateTime>
#include <QtCore/QTime>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/vellumo_core_localizations.h"
#include "settings/fields/appearance_model.h"
#include "settings/ui/dialog/font_samples.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "settings/ui/dialog/settings_rows.h"
#include "settings/ui/variant_chooser.h"

namespace vellumo {
namespace {

using kits::FwFontFamily;
using kits::FwThemeMode;
namespace Rows = SettingsRows;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// language added later. The return after it catches a number that matches no enumerator, since the
// value can come from an integer cast.
QString languageName(const VellumoCoreLocalizations& t, AppLanguages language) {
  switch (language) {
    case AppLanguages::portuguese: return t.languagePortuguese();
    case AppLanguages::brazillianPortuguese: return t.languageBrazilianPortuguese();
    case AppLanguages::english: return t.languageEnglish();
    case AppLanguages::french: return t.languageFrench();
    case AppLanguages::spanish: return t.languageSpanish();
    case AppLanguages::deutsch: return t.languageGerman();
    case AppLanguages::esperanto: return t.languageEsperanto();
    case AppLanguages::italian: return t.languageItalian();
    case AppLanguages::dutch: return t.languageDutch();
    case AppLanguages::turkish: return t.languageTurkish();
    case AppLanguages::finnish: return t.languageFinnish();
    case AppLanguages::polish: return t.languagePolish();
    case AppLanguages::russian: return t.languageRussian();
    case AppLanguages::ukrainian: return t.languageUkrainian();
    case AppLanguages::japanese: return t.languageJapanese();
  }
  return t.languageEnglish();
}

// The scheduled hint is the one that is computed; the others are plain texts. An empty string is
// returned for a mode outside the enum.
QString themeModeDescription(const AppLocalizations& t, FwThemeMode mode) {
  switch (mode) {
    case FwThemeMode::light: return t.themeLightHint();
    case FwThemeMode::dark: return t.themeDarkHint();
    case FwThemeMode::system: return t.themeDeviceHint();
    case FwThemeMode::scheduled: {
      // The hour in the language's own 12- or 24-hour style.
      const QDate day = QDate::currentDate();
      // Only the time of day is formatted; the date is there because the formatter takes a
      // QDateTime. The "j" in the skeleton picks the locale's hour style, so hour 18 reads like
      // 6:00 PM in American English and 18:00 in German.
      const auto at = [&](int hour) {
        return DateFormats::shared().formatSkeleton(QDateTime(day, QTime(hour, 0)), "jm", t.localeName());
      };
      // The two hours are fixed here and not read from a setting, so this text has to be edited by
      // hand if the schedule ever changes.
      return t.themeAutomaticHint(at(8), at(18));
    }
  }
  return {};
}

// Passing the widget to the constructor installs the layout on it, and a widget holds just one
// layout, so call this once per widget. Margins and spacing are zero so that the space between
// rows comes only from explicit gaps and dividers.
QVBoxLayout* column(QWidget* widget) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

// Makes a dropdown handler from a small edit function: the inner lambda receives the field's value
// as its own copy, edits it and returns it to apply. The field is captured by reference and must
// outlive the control, while `edit` is copied into the handler. The inner lambda borrows `edit`
// and `chosen`, so it may only run during the apply call.
template <typename Field, typename Edit>
auto applier(Field& field, Edit edit) {
  return [&field, edit](const QVariant& chosen) {
    field.apply([&](auto value) {
      edit(value, chosen);
      return value;
    });
  };
}

}  // namespace

// The controls are created here without values; sync() fills them in. They sit in body_ and not
// directly in the page, so one call can hide them all while the field has no value. Labels and
// item texts are read once, here; of the texts, sync() renews only the theme hint and the font
// sample.
AppearanceSection::AppearanceSection(AppearanceModel& field, QWidget* parent)
    : QWidget(parent), field_(field), body_(new QWidget(this)) {
  setObjectName(QStringLiteral("settings-appearance"));
  column(this)->addWidget(body_);
  const AppLocalizations t = AppLocalizations::of(parent ? static_cast<QObject*>(parent) : this);
  const VellumoCoreLocalizations core = VellumoCoreLocalizations::of(parent ? static_cast<QObject*>(parent) : this);
  QVBoxLayout* layout = column(body_);

  theme_ = Rows::dropdown("settings-theme", t.themeLabel(), body_);
  // Enum values travel through the dropdown as ints inside a QVariant. The handlers in sync() cast
  // them back, so each item's value must be the int of the enumerator it names.
  theme_->setItems({{QVariant(int(FwThemeMode::light)), t.themeLight(), {}},
                    {QVariant(int(FwThemeMode::dark)), t.themeDark(), {}},
                    {QVariant(int(FwThemeMode::system)), t.themeDevice(), {}},
                    {QVariant(int(FwThemeMode::scheduled)), t.themeAutomatic(), {}}});
  auto* themeRow = Rows::row(t.themeLabel(), QString(), theme_, body_);
  layout->addWidget(themeRow);
  // The downcast is unchecked and relies on Rows::caption creating a QLabel. The text stays empty
  // until sync() knows the theme mode.
  themeHint_ = static_cast<QLabel*>(Rows::caption(QString(), body_));
  themeHint_->setObjectName(QStringLiteral("settings-theme-description"));
  layout->addWidget(themeHint_);

  // Each box starts with gap, heading and gap, which are layout items 0 to 2. rebuildChoosers()
  // puts the variant chooser at index 3 and finds it there again, so adding or removing an item
  // here means changing that index too.
  for (const bool light : {true, false}) {
    auto* box = new QWidget(body_);
    QVBoxLayout* boxLayout = column(box);
    Rows::addGap(*boxLayout, 12);
    boxLayout->addWidget(Rows::heading(light ? t.lightThemeVariant() : t.darkThemeVariant(), box));
    Rows::addGap(*boxLayout, 8);
    layout->addWidget(box);
    (light ? lightBox_ : darkBox_) = box;
  }
  layout->addWidget(Rows::divider(24, body_));

  language_ = Rows::dropdown("settings-language", t.languageSetting(), body_);
  std::vector<kits::TyDropdownItem> languages;
  // The items follow the order of kAllAppLanguages, so a language missing from that list cannot be
  // chosen here even if languageName knows it.
  for (AppLanguages language : kAllAppLanguages) languages.push_back({QVariant(int(language)), languageName(core, language), {}});
  language_->setItems(std::move(languages));
  layout->addWidget(Rows::row(t.languageSetting(), QString(), language_, body_));
  layout->addWidget(Rows::divider(16, body_));

  font_ = Rows::dropdown("settings-font", t.fontSetting(), body_);
  font_->setItems({{QVariant(int(FwFontFamily::notoSans)), QStringLiteral("Noto Sans"), {}},
                   {QVariant(int(FwFontFamily::ibmPlexSans)), QStringLiteral("IBM Plex Sans"), {}},
                   {QVariant(int(FwFontFamily::manrope)), QStringLiteral("Manrope"), {}}});
  layout->addWidget(Rows::row(t.fontSetting(), t.fontHint(), font_, body_));
  sample_ = new QLabel(body_);
  sample_->setObjectName(QStringLiteral("settings-font-sample"));
  sample_->setWordWrap(true);
  sample_->setContentsMargins(0, 4, 0, 4);
  layout->addWidget(sample_);
  layout->addWidget(Rows::divider(24, body_));

  layout->addWidget(Rows::heading(t.sidebarSection(), body_));
  showRecent_ = Rows::toggle("settings-show-recent", t.showRecentMenu(), body_);
  layout->addWidget(Rows::row(t.showRecentMenu(), t.recentPagesHint(), showRecent_, body_));
  Rows::addGap(*layout, 12);
  layout->addWidget(Rows::caption(t.syncedSettingsHint(), body_));

  // Setting both shown variants to -1 makes the comparison in sync() fail, so the choosers are
  // rebuilt although the chosen variants are the same. A plain sync() would leave the old choosers
  // in place.
  kits::FwText::follow(this, this, [this] {
    shownLight_ = shownDark_ = -1;
    sync();
  });
  // Subscribing and syncing come last because sync() uses the controls created above without null
  // checks. The direct call gives the page its first content without waiting for a change.
  following_ = field_.subscribe([this](const auto&) { sync(); });
  sync();
}

AppearanceSection::~AppearanceSection() = default;

// Safe to repeat: each run sets the controls from the state again and replaces their handlers.
// Without a value it hides the body and returns before anything reads the settings.
void AppearanceSection::sync() {
  const auto& state = field_.state();
  Rows::setShown(body_, state.value.has_value());
  if (!state.value) return;
  const AppearanceSettings& form = *state.value;
  const bool saving = state.status == SettingsSaveStatus::saving;
  const AppLocalizations t = AppLocalizations::of(this);

  theme_->setValue(int(form.themeMode));
  // While a save runs the control gets an empty handler, so a choice made then cannot reach apply.
  // Spelling out std::function in the first branch also gives the conditional a common type, to
  // which the lambda in the other branch converts.
  theme_->setOnChanged(saving ? std::function<void(const QVariant&)>()
                              : applier(field_, [](AppearanceSettings& f, const QVariant& v) {
                                  f.themeMode = FwThemeMode(v.toInt());
                                }));
  themeHint_->setText(themeModeDescription(t, form.themeMode));
  // Each box is hidden only by the opposite fixed mode. Light mode shows just the light box, dark
  // mode just the dark one, while system and scheduled differ from both and show both, since
  // either brightness may come up.
  Rows::setShown(lightBox_, form.themeMode != FwThemeMode::dark);
  Rows::setShown(darkBox_, form.themeMode != FwThemeMode::light);
  // Choosers are rebuilt only when a variant or the saving flag differs from what they were built
  // with; changing the language, for example, leaves them alone. The saving flag counts because a
  // chooser is enabled or disabled when it is built. On the first run with a value, the initial -1
  // triggers the build.
  if (shownLight_ != int(form.lightVariant) || shownDark_ != int(form.darkVariant) || shownSaving_ != saving) {
    rebuildChoosers();
  }

  language_->setValue(int(form.language));
  language_->setOnChanged(saving ? std::function<void(const QVariant&)>()
                                 : applier(field_, [](AppearanceSettings& f, const QVariant& v) {
                                     f.language = AppLanguages(v.toInt());
                                   }));
  font_->setValue(int(form.fontFamily));
  font_->setOnChanged(saving ? std::function<void(const QVariant&)>()
                             : applier(field_, [](AppearanceSettings& f, const QVariant& v) {
                                 f.fontFamily = FwFontFamily(v.toInt());
                               }));
  // The sample follows the chosen language and font, before anything is saved.
  sample_->setText(FontSamples::of(form.language));
  // The style starts from the family chosen in the form, not from the font the page itself uses,
  // so the sample can differ from the text around it. Size and colour still come from this
  // widget's text scale and theme.
  const kits::FwTextStyle style =
      kits::FwText::baseTextStyle(form.fontFamily).withSize(kits::FwText::scaled(this, 16)).withColor(
          kits::FwTheme::of(this).text);
  sample_->setFont(style.font());
  // The palette is copied, changed in one role and set back, so the other roles keep their
  // colours. WindowText is the role a QLabel normally draws its text with.
  QPalette palette = sample_->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  sample_->setPalette(palette);

  showRecent_->setValue(form.showRecentPages);
  // applier() does not fit here because a toggle reports a bool and not a QVariant. `on` is
  // captured by value, so the function given to apply does not depend on this call's variables.
  showRecent_->setOnChanged(saving ? std::function<void(bool)>() : [this](bool on) {
    field_.apply([on](AppearanceSettings f) {
      f.showRecentPages = on;
      return f;
    });
  });
}

// Replaces both variant choosers with new ones for the current state. The field must hold a value,
// because the optional is read without a check; sync() calls this only after making sure of that.
void AppearanceSection::rebuildChoosers() {
  const AppearanceSettings form = *field_.state().value;
  const bool saving = field_.state().status == SettingsSaveStatus::saving;
  // What is about to be shown is recorded before the widgets are built, so a sync() with the same
  // state finds nothing to rebuild.
  shownLight_ = int(form.lightVariant);
  shownDark_ = int(form.darkVariant);
  shownSaving_ = saving;
  for (const bool light : {true, false}) {
    QWidget* box = light ? lightBox_ : darkBox_;
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    // On the first run a box holds only its three fixed items, so 3 > 3 is false and nothing is
    // removed; later the count is 4 and the old chooser is at index 3. takeAt gives up ownership
    // of the item, and deleting a layout item does not delete its widget, hence the two deletes.
    if (layout->count() > 3) {
      QLayoutItem* old = layout->takeAt(3);
      delete old->widget();
      delete old;
    }
    // The handler reads the status when it is called and does not capture `saving`, which only
    // describes the moment the chooser was built.
    auto chosen = [this, light](kits::FwThemeVariant variant) {
      // A report while saving changes nothing (apply refuses it too).
      if (field_.state().status == SettingsSaveStatus::saving) return;
      field_.apply([light, variant](AppearanceSettings f) {
        (light ? f.lightVariant : f.darkVariant) = variant;
        return f;
      });
    };
    auto* chooser = new VariantChooser(light ? kits::FwBrightness::light : kits::FwBrightness::dark,
                                       light ? form.lightVariant : form.darkVariant, chosen, box);
    chooser->setEnabled(!saving);
    layout->addWidget(chooser);
  }
}

// Follows the same order as the appearance page: controls first, then the subscriptions, then the
// first sync(). The preview text is set here for good, and sync() changes only its font and
// colour.
EditorSection::EditorSection(EditorPrefsModel& field, QWidget* parent)
    : QWidget(parent), field_(field), body_(new QWidget(this)) {
  setObjectName(QStringLiteral("settings-editor"));
  column(this)->addWidget(body_);
  const AppLocalizations t = AppLocalizations::of(parent ? static_cast<QObject*>(parent) : this);
  QVBoxLayout* layout = column(body_);
  layout->addWidget(Rows::caption(t.editorSettingsHint(), body_));
  Rows::addGap(*layout, 12);
  textSize_ = Rows::dropdown("settings-editor-text-size", t.textSize(), body_);
  textSize_->setItems({{QVariant(int(EditorTextSize::small)), t.textSizeSmall(), {}},
                       {QVariant(int(EditorTextSize::normal)), t.textSizeNormal(), {}},
                       {QVariant(int(EditorTextSize::large)), t.textSizeLarge(), {}}});
  layout->addWidget(Rows::row(t.textSize(), QString(), textSize_, body_));
  preview_ = new QLabel(t.fontPreviewText(), body_);
  preview_->setObjectName(QStringLiteral("settings-editor-preview"));
  preview_->setWordWrap(true);
  preview_->setContentsMargins(0, 4, 0, 4);
  layout->addWidget(preview_);
  layout->addWidget(Rows::divider(24, body_));
  todoBox_ = Rows::dropdown("settings-editor-todo-box", t.checkboxSize(), body_);
  todoBox_->setItems({{QVariant(int(TodoBoxSize::small)), t.checkboxSizeSmall(), {}},
                      {QVariant(int(TodoBoxSize::medium)), t.checkboxSizeMedium(), {}},
                      {QVariant(int(TodoBoxSize::large)), t.checkboxSizeLarge(), {}}});
  layout->addWidget(Rows::row(t.checkboxSize(), t.checkboxSizeHint(), todoBox_, body_));
  layout->addWidget(Rows::divider(24, body_));
  markdown_ = Rows::toggle("settings-editor-markdown", t.markdownShortcuts(), body_);
  layout->addWidget(Rows::row(t.markdownShortcuts(), t.markdownShortcutsHint(), markdown_, body_));
  layout->addWidget(Rows::divider(16, body_));
  restore_ = Rows::toggle("settings-editor-restore", t.reopenWhereLeftOff(), body_);
  layout->addWidget(Rows::row(t.reopenWhereLeftOff(), t.reopenWhereLeftOffHint(), restore_, body_));
  // Nothing is cached on this page, so a plain sync() is enough to bring the preview up to date;
  // there are no shown values to reset first.
  kits::FwText::follow(this, this, [this] { sync(); });
  following_ = field_.subscribe([this](const auto&) { sync(); });
  sync();
}

EditorSection::~EditorSection() = default;

// Works like the appearance page's sync(): the body is hidden without a value, and empty handlers
// are installed while saving.
void EditorSection::sync() {
  const auto& state = field_.state();
  Rows::setShown(body_, state.value.has_value());
  if (!state.value) return;
  const EditorSettings& editor = *state.value;
  const bool saving = state.status == SettingsSaveStatus::saving;
  textSize_->setValue(int(editor.textSize));
  textSize_->setOnChanged(saving ? std::function<void(const QVariant&)>()
                                 : applier(field_, [](EditorSettings& e, const QVariant& v) {
                                     e.textSize = EditorTextSize(v.toInt());
                                   }));
  // The preview grows and shrinks with the chosen size before saving.
  const kits::FwTextStyle base = kits::FwText::body(this);
  // The chosen size is a factor on the page's body text size, not a size of its own. With a body
  // size of 16, a factor of 1.25 would give 20, so the preview also moves with the body text.
  QFont font = base.withSize(base.size * editorTextScale(editor.textSize)).font();
  preview_->setFont(font);
  QPalette palette = preview_->palette();
  palette.setColor(QPalette::WindowText, base.color.toQColor());
  preview_->setPalette(palette);
  todoBox_->setValue(int(editor.todoBoxSize));
  todoBox_->setOnChanged(saving ? std::function<void(const QVariant&)>()
                                : applier(field_, [](EditorSettings& e, const QVariant& v) {
                                    e.todoBoxSize = TodoBoxSize(v.toInt());
                                  }));
  markdown_->setValue(editor.markdownShortcuts);
  // The toggles get their own lambdas because they report a bool; each changes one member of the
  // copy it is given and returns the rest as it was.
  markdown_->setOnChanged(saving ? std::function<void(bool)>() : [this](bool on) {
    field_.apply([on](EditorSettings e) {
      e.markdownShortcuts = on;
      return e;
    });
  });
  restore_->setValue(editor.restoreReadingPosition);
  restore_->setOnChanged(saving ? std::function<void(bool)>() : [this](bool on) {
    field_.apply([on](EditorSettings e) {
      e.restoreReadingPosition = on;
      return e;
    });
  });
}

}  // namespace vellumo
