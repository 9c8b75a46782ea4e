/*
 * Both dialogs run through openForm(), which builds the name field and, for adding, the layout
 * radios. A shared ViewNameInput carries the answer: the controls write into it as the user types
 * or chooses, and the closing callback reads it once the dialog has reported true. addResult() and
 * renameResult() turn that raw input into the result without any widget, and differ in what a
 * blank name means.
 */
#include "collections/screen/ui/view_name_dialog.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {
namespace {

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

QString typeLabel(ViewType type, const ViewNameDialogTexts& texts) {
  return type == ViewType::list ? texts.listType : texts.tableType;
}

// Opens the dialog over `opener`; `done(true)` when confirmed.
void openForm(QWidget* opener, const ViewNameDialogTexts& texts, std::shared_ptr<ViewNameInput> input,
              bool chooseType, std::function<void(bool)> done) {
  auto* dialog = new kits::TyDialog(texts.title, kits::TyDialogSize::small);
  dialog->setMessage(texts.message);
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* field = new kits::TyTextField(form);
  field->setObjectName(QStringLiteral("view-name-field"));
  field->setText(QString::fromStdString(input->name));
  field->editor()->selectAll();
  // When adding, this is the name a blank field ends up with, so the radios below update it along
  // with the type.
  field->setPlaceholder(typeLabel(input->type, texts));
  field->setOnChanged([input](const QString& text) { input->name = text.toStdString(); });
  column->addWidget(field);
  if (chooseType) {
    column->addSpacing(12);
    std::vector<std::pair<ViewType, kits::TyRadio*>> radios;
    for (const ViewType type : {ViewType::table, ViewType::list}) {
      auto* radio = new kits::TyRadio(typeLabel(type, texts), form);
      radio->setObjectName(QStringLiteral("new-view-type-") + (type == ViewType::list ? "list" : "table"));
      radio->setSelected(type == input->type);
      radios.emplace_back(type, radio);
      column->addWidget(radio);
    }
    // A second loop, because each handler copies the radios and needs the full set; set in the
    // first loop, the table handler would not know the list radio.
    for (auto& [type, radio] : radios) {
      radio->setOnChosen([input, type = type, radios, field, texts] {
        input->type = type;
        for (auto& [other, view] : radios) view->setSelected(other == type);
        field->setPlaceholder(typeLabel(type, texts));
      });
    }
  }
  dialog->setContent(form);
  dialog->setInitialFocus(field->editor());
  QPointer<kits::TyDialog> held = dialog;
  // Stores the submitted text before finishing, so the result does not depend on an earlier change
  // report.
  field->setOnSubmitted([input, held](const QString& text) {
    input->name = text.toStdString();
    if (held) held->finish(true);
  });
  dialog->setActions({kits::TyDialogAction{texts.cancel, [held] { if (held) held->finish(false); }},
                      kits::TyDialogAction{texts.confirm, [held] { if (held) held->finish(true); },
                                           kits::TyButtonKind::secondary, true}});
  kits::TyDialog::open(opener, dialog, [done = std::move(done)](const QVariant& result) {
    // An invalid result, one without a value, counts as not confirmed, just like false.
    done(result.isValid() && result.toBool());
  });
}

}  // namespace

std::pair<std::string, ViewType> ViewNameDialog::addResult(const ViewNameInput& input,
                                                           const ViewNameDialogTexts& texts) {
  std::string name = trimmed(input.name);
  // For a list view, a name of two spaces becomes the list label, while " Plan " becomes "Plan".
  if (name.empty()) name = typeLabel(input.type, texts).toStdString();
  return {name, input.type};
}

std::optional<std::string> ViewNameDialog::renameResult(const std::string& typed) {
  std::string name = trimmed(typed);
  if (name.empty()) return std::nullopt;
  return name;
}

void ViewNameDialog::add(QWidget* opener, const ViewNameDialogTexts& texts,
                         std::function<void(std::string name, ViewType type)> done) {
  auto input = std::make_shared<ViewNameInput>();
  // The callback shares ownership of the input and copies the texts, so both outlast the return of
  // add().
  openForm(opener, texts, input, true, [input, texts, done = std::move(done)](bool confirmed) {
    if (!confirmed) return;
    auto [name, type] = addResult(*input, texts);
    done(std::move(name), type);
  });
}

void ViewNameDialog::rename(QWidget* opener, const ViewNameDialogTexts& texts, const std::string& current,
                            std::function<void(std::string name)> done) {
  // The type only picks the placeholder here: no radios are shown, and renameResult() looks at the
  // name alone.
  auto input = std::make_shared<ViewNameInput>(ViewNameInput{current, ViewType::table});
  openForm(opener, texts, input, false, [input, done = std::move(done)](bool confirmed) {
    if (!confirmed) return;
    // A blank name ends the dialog without calling done, so the view keeps its current name.
    if (auto name = renameResult(input->name)) done(std::move(*name));
  });
}

}  // namespace vellumo
