/*
 * Builds the dialog for mixing a custom colour and connects its parts. The picker's callback
 * writes each change into a shared value, the two actions only end the dialog with or without a
 * result, and the callback given to open turns that ending into a call of done.
 */
#include "pages/ui/color_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "kits/tessary/tessary_texts.h"
#include "kits/fenwyk/ui/fw_color_picker.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "pages/cover_values.h"
#include "pages/ui/hint_text.h"

namespace vellumo {
namespace {

// Forces the alpha byte to FF, so a half-transparent 80CDE3FF becomes the opaque FFCDE3FF.
kits::FwColor kitColorOf(const QColor& color) { return kits::FwColor::fromArgb32(color.rgba() | 0xFF000000u); }

}  // namespace

kits::TyDialog* ColorDialog::show(QWidget* opener, ColorDialogSetup setup,
                                  std::function<void(std::optional<ColorPick>)> done) {
  // Shared by the picker's callback, which writes it, and the result callback, which reads it, so
  // neither depends on this call's frame.
  auto picked = std::make_shared<ColorPick>(setup.initial.value_or(ColorPick{QColor::fromRgb(kDefaultRgb), {}}));
  auto* dialog = new kits::TyDialog(setup.title, kits::TyDialogSize::medium);
  dialog->setObjectName(QStringLiteral("color-dialog"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new HintText(setup.hint, body));
  std::vector<kits::FwColor> saved;
  for (const QColor& color : RecentColors::parse(setup.savedColors)) saved.push_back(kitColorOf(color));
  const QVariant source =
      picked->name ? QVariant(QString::fromStdString(*picked->name)) : QVariant();
  auto* picker = new kits::FwColorPicker(
      kitColorOf(picked->color), source,
      [picked](const kits::FwPickedColor& pick) {
        picked->color = pick.color.toQColor();
        // A pick without a valid source clears the name, so an old name cannot stay attached to a
        // new colour.
        picked->name = pick.source.isValid() ? std::optional(pick.source.toString().toStdString()) : std::nullopt;
      },
      std::move(saved),
      [changed = setup.savedColorsChanged](const std::vector<kits::FwColor>& colors) {
        // The caller may leave this callback unset, and calling an empty std::function would
        // throw.
        if (!changed) return;
        std::vector<std::string> texts;
        for (const kits::FwColor& color : colors) texts.push_back(RecentColors::hex(color.toQColor()).toStdString());
        changed(std::move(texts));
      },
      kMaxSaved, body);
  picker->setObjectName(QStringLiteral("color-dialog-picker"));
  column->addWidget(picker);
  dialog->setContent(body);
  dialog->setShowClose(true);
  QPointer<kits::TyDialog> guard(dialog);
  dialog->setActions({{kits::TessaryTexts::of(opener).cancel(), [guard] { if (guard) guard->closeWithoutResult(); },
                       kits::TyButtonKind::secondary, false},
                      {setup.confirmLabel, [guard] { if (guard) guard->finish(true); }, kits::TyButtonKind::primary, true}});
  kits::TyDialog::open(opener, dialog, [picked, done = std::move(done)](const QVariant& result) {
    if (!done) return;
    // The result only tells whether the user confirmed; the colour itself comes from picked.
    if (!result.isValid()) {
      done(std::nullopt);
      return;
    }
    done(*picked);
  });
  return dialog;
}

}  // namespace vellumo
