/*
 * Shows the properties of a collection entry as rows and sends edits back to the controller. Each
 * state change throws the whole content widget away and builds a new one, so nothing may hold on
 * to a row across a rebuild. A click on a row leads to editProperty, which opens the value editor;
 * its answer goes through setValue to the controller, whose reload then brings the next rebuild.
 * Whether the empty properties are unfolded is kept in the panel, outside the content, and so
 * survives rebuilds.
 */
#include "collections/entry_properties/ui/entry_properties_panel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "collections/editors/ui/styled_text.h"
#include "collections/entry_properties/ui/entry_property_row.h"
#include "collections/screen/cell_input.h"
#include "collections/screen/list_rules.h"
#include "collections/screen/number_input.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {
namespace {

// The banner of an entry template: a tinted box with the template icon, a
// title and what a template does.
class TemplateBanner final : public QWidget {
 public:
  TemplateBanner(const QString& title, const QString& hint, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("entry-properties-template"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(new kits::FwIcon(kits::FwIcons::template_, 20, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, this);
    applyTextStyle(heading, kits::TyText::bodyStrong);
    texts->addWidget(heading);
    auto* explanation = new QLabel(hint, this);
    explanation->setWordWrap(true);
    applyTextStyle(explanation, kits::TyText::captionSecondary);
    texts->addWidget(explanation);
    row->addLayout(texts, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kits::TyColors::hoverOverlay(kits::FwTheme::of(this)).toQColor());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }
};

}  // namespace

EntryPropertiesPanel::EntryPropertiesPanel(std::shared_ptr<EntryPropertiesController> controller, bool readOnly,
                                           EntryPropertiesTexts texts, EntryEditServices services,
                                           NoticeSink* notices, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      readOnly_(readOnly),
      texts_(std::move(texts)),
      services_(std::move(services)),
      notices_(notices) {
  setObjectName(QStringLiteral("entry-properties"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 8, 0, 12);
  column_->setSpacing(0);
  // The flag for unexpected failures is ignored: the user gets the same notice either way.
  controller_->failed = scope_.bind([this](bool) {
    if (notices_) notices_->push(this, texts_.failedTitle + QStringLiteral(". ") + texts_.failedHint, NoticeKind::error, {});
  });
  subscription_ = controller_->subscribe([this](const EntryPropertiesState&) { rebuild(); });
  // Shows what the shared controller already holds. start() comes last, so that the subscription
  // and `failed` are in place before the first load runs.
  rebuild();
  controller_->start();
}

// The controller is shared and may live on after the panel, so both callbacks that reach into the
// panel are taken off it here.
EntryPropertiesPanel::~EntryPropertiesPanel() {
  subscription_ = {};
  controller_->failed = nullptr;
}

// An entry in the trash is read-only even when the panel was opened for editing. This is asked
// anew each time, because a reload can bring in the trashed state.
bool EntryPropertiesPanel::readOnly() const {
  const auto& entry = controller_->state().entry;
  return readOnly_ || (entry && entry->page.trashedAt.has_value());
}

QString EntryPropertiesPanel::displayName(const PropertyDef& property) const {
  return isBlankText(property.name) ? texts_.typeName(property.propertyType()) : QString::fromStdString(property.name);
}

// Searches only the current content, so rows of an older content that still waits for its deletion
// are not returned. The banner, the toggle and the layout are children too and are skipped by the
// cast.
std::vector<EntryPropertyRow*> EntryPropertiesPanel::rows() const {
  std::vector<EntryPropertyRow*> out;
  if (!content_) return out;
  for (QObject* child : content_->children()) {
    if (auto* row = dynamic_cast<EntryPropertyRow*>(child)) out.push_back(row);
  }
  return out;
}

void EntryPropertiesPanel::rebuild() {
  // A rebuild can be started by the toggle inside this very content, so the widget must survive
  // until its handler has returned: it is hidden now and deleted later. `toggle_` points into it
  // and is reset with it.
  if (content_) {
    content_->hide();
    content_->deleteLater();
    content_ = nullptr;
    toggle_ = nullptr;
  }
  const auto& entry = controller_->state().entry;
  // Without an entry the panel hides itself and takes no room on the page.
  setVisible(entry.has_value());
  if (!entry) return;
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (entry->page.isTemplate) {
    column->addWidget(new TemplateBanner(texts_.templateTitle, texts_.templateHint, content_));
    column->addSpacing(8);
  }
  std::vector<const PropertyDef*> filled, empty;
  for (const auto& property : entry->schema.properties()) {
    const auto found = entry->values.find(property.uid);
    const auto value = found == entry->values.end() ? std::nullopt : std::optional(found->second);
    (isEmptyValueFor(property, value, entry->schema) ? empty : filled).push_back(&property);
  }
  // While nothing has a value, every property shows.
  if (filled.empty() && !empty.empty()) showEmpty_ = true;
  // When nothing was filled, `showEmpty_` was just set and stays set, so the empty rows remain
  // unfolded after the first value is entered, until the toggle folds them. With 2 filled and 3
  // empty properties folded, 2 rows show and the toggle is labelled by showEmpty(3).
  std::vector<const PropertyDef*> shown = filled;
  if (showEmpty_) shown.insert(shown.end(), empty.begin(), empty.end());

  // The created and edited times belong to the page, not to the entry's values, so they are handed
  // to the text rules in a ViewEntry made for this purpose.
  ViewEntry times;
  times.uid = entry->page.uid;
  times.title = entry->page.title;
  times.createdAt = entry->page.createdAt;
  times.editedAt = entry->page.editedAt;
  const bool locked = readOnly();
  for (const PropertyDef* property : shown) {
    const auto found = entry->values.find(property->uid);
    const auto value = found == entry->values.end() ? std::nullopt : std::optional(found->second);
    const auto type = property->propertyType().value();
    EntryCellLook look;
    look.maxLines = 3;
    const std::string text = rules_.valueText(*property, value, entry->schema, times, texts_.locale, texts_.words);
    // A checkbox without a value is drawn as an unticked box, not with the text for empty values.
    if (type == PropertyType::checkbox) {
      const auto* box = value ? value->as<CheckboxValue>() : nullptr;
      look.checkbox = box && box->checked;
    } else if (!value && type != PropertyType::createdTime && type != PropertyType::editedTime) {
      // The two time properties do not come here: they have no stored value, yet they have a text.
      look.text = texts_.emptyValue;
      look.secondary = true;
    } else {
      look.text = QString::fromStdString(text);
    }
    std::function<void()> open;
    if (const auto* url = value ? value->as<UrlValue>() : nullptr) {
      // Only what the link check accepts opens, in its checked form.
      if (const auto link = openableLink(url->url); link && services_.openLink) {
        look.link = true;
        open = [openLink = services_.openLink, address = *link] { openLink(address); };
      }
    }
    // Concerns editing only; `open` is set apart from it, so a link still opens in a locked panel.
    const bool editable = !locked && isUserEditable(*property) && EntryValueEditor::edits(*property);
    // A copy, because `property` points into the controller's state, which a later load replaces
    // while the row and its callback still exist.
    const PropertyDef def = *property;
    auto* row = new EntryPropertyRow(def, displayName(def), std::move(look), editable,
                                     [this, def] { editProperty(def); }, std::move(open), content_);
    row->setSemanticLabel(displayName(def) + QStringLiteral(", ") +
                          (text.empty() ? texts_.emptyValue : QString::fromStdString(text)));
    column->addWidget(row);
  }
  if (!empty.empty()) {
    const bool hidden = !showEmpty_;
    toggle_ = new kits::TyButton(hidden ? texts_.showEmpty(int(empty.size())) : texts_.hideEmpty,
                                 kits::TyButtonKind::text, content_);
    toggle_->setObjectName(QStringLiteral("entry-properties-empty"));
    toggle_->setIcon(hidden ? kits::FwIcons::chevronDown : kits::FwIcons::chevronUp);
    toggle_->setOnPressed([this] {
      showEmpty_ = !showEmpty_;  // a rebuild without any value unfolds them again
      rebuild();
    });
    column->addWidget(toggle_, 0, Qt::AlignLeft);
  }
  column_->addWidget(content_);
  // Content added to a panel that is already visible would not appear at once by itself.
  content_->show();
  updateGeometry();
}

// Checks the entry and the read-only state again, since both may have changed after the row was
// built. The row is looked up by uid to get a current anchor; a property folded away has no row,
// and no editor opens for it.
void EntryPropertiesPanel::editProperty(const PropertyDef& property) {
  const auto& entry = controller_->state().entry;
  if (!entry || readOnly()) return;
  EntryPropertyRow* row = nullptr;
  for (auto* candidate : rows()) {
    if (candidate->property().uid == property.uid) row = candidate;
  }
  if (!row || !row->isVisible()) return;  // not laid out
  EntryEditRequest request;
  request.anchor = row->anchor();
  request.entryIsTemplate = entry->page.isTemplate;
  request.property = property;
  request.title = displayName(property);
  request.schema = entry->schema;
  // With no stored value `current` keeps its default, so the editor can tell a missing value from
  // a present one.
  if (const auto found = entry->values.find(property.uid); found != entry->values.end()) request.current = found->second;
  // Bound to the scope because the editor answers later and the callback uses the panel.
  request.onChange = scope_.bind([this, property](std::optional<PropertyValue> value) { setValue(property, std::move(value)); });
  EntryValueEditor::edit(this, std::move(request), services_);
}

void EntryPropertiesPanel::setValue(const PropertyDef& property, std::optional<PropertyValue> value) {
  // A failed write comes back through `failed` as a notice; a successful one shows up through the
  // controller's reload.
  scope_.start(controller_->setValue(property.uid, std::move(value)), "entry_properties");
}

}  // namespace vellumo
