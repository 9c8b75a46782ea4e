/*
 * Runs the dialog for mixing a colour and hands back what the picker last held. One shared colour
 * joins the parts: the picker overwrites it on each change, and the closing callback reads it if
 * the dialog ended with a valid result. Changes to the saved colours take another path and go to
 * the settings as they are made, so cancelling does not undo them.
 */
#include "colors/ui/color_dialog.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include "colors/color_functions.h"
#include "colors/color_settings.h"
#include "kits/fenwyk/hex_color.h"
#include "kits/fenwyk/ui/fw_color_picker.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

std::vector<kits::FwColor> savedOf(const std::shared_ptr<ColorSettings>& settings) {
  return settings ? Colors::readEach(settings->savedTexts()) : std::vector<kits::FwColor>{};
}

}  // namespace

kits::TyDialog* ColorDialog::show(QWidget* context, ColorDialogTexts texts, std::optional<kits::FwPickedColor> initial,
                                  std::shared_ptr<ColorSettings> settings,
                                  std::function<void(std::optional<kits::FwPickedColor>)> done) {
  // The dereference relies on the literal being a readable colour text. It is parsed even when an
  // initial colour is given, because value_or evaluates its argument first.
  auto picked = std::make_shared<kits::FwPickedColor>(
      initial.value_or(kits::FwPickedColor{*kits::HexColor::tryParse(QStringLiteral("#CDE3FF")), {}}));
  auto* dialog = new kits::TyDialog(texts.title, kits::TyDialogSize::medium);
  dialog->setObjectName(QStringLiteral("color-dialog"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* message = new StyledLabel(texts.message, kits::TyText::captionSecondary, body);
  message->setWordWrap(true);
  column->addWidget(message);
  auto* picker = new kits::FwColorPicker(
      picked->color, picked->source, [picked](const kits::FwPickedColor& pick) { *picked = pick; }, savedOf(settings),
      [settings](const std::vector<kits::FwColor>& colors) {
        if (settings) settings->replaceSaved(colors);
      },
      int(ColorSettings::kMaxSaved), body);
  picker->setObjectName(QStringLiteral("color-dialog-picker"));
  column->addWidget(picker);
  dialog->setContent(body);
  dialog->setShowClose(true);
  if (settings) {
    // Another window may change the saved colours while this one is open.
    QPointer<kits::FwColorPicker> shown(picker);
    // The picker is held weakly and the settings strongly, so a change that arrives after the
    // picker is gone does nothing.
    auto listening = std::make_shared<Subscription>(settings->subscribe([shown, settings] {
      if (shown) shown->setFavoriteColors(savedOf(settings));
    }));
    // The empty slot is there only to own the subscription: it lives as long as the connection,
    // which ends with the dialog.
    QObject::connect(dialog, &QObject::destroyed, [listening] {});
  }
  // The actions test this pointer, so one that runs after the dialog is gone has no effect.
  QPointer<kits::TyDialog> guard(dialog);
  dialog->setActions({{kits::TessaryTexts::of(context).cancel(),
                       [guard] {
                         if (guard) guard->closeWithoutResult();
                       },
                       kits::TyButtonKind::secondary, false},
                      {texts.confirmLabel,
                       [guard] {
                         // The value itself is not used: the closing callback tests only that it
                         // is valid and takes the colour from picked.
                         if (guard) guard->finish(true);
                       },
                       kits::TyButtonKind::primary, true}});
  kits::TyDialog::open(context, dialog, [picked, done = std::move(done)](const QVariant& result) {
    if (!done) return;
    done(result.isValid() ? std::optional(*picked) : std::nullopt);
  });
  return dialog;
}

}  // namespace vellumo
