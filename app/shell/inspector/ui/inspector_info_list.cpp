/*
 * Builds the Info tab as one column of labels and buttons, and refreshes it without new widgets
 * where it can. shownOf() turns a state into the texts to show; the constructor makes widgets from
 * them, and showInPlace() derives them again and compares them with shown_. The labels it can
 * update are kept in values_ and path_. The collection button and the identifier are not kept, so
 * a change to either makes it refuse.
 */
#include "shell/inspector/ui/inspector_info_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "shell/inspector/mention_subtitle.h"
#include "shell/inspector/ui/fitted_label.h"

namespace vellumo {
namespace {

// Returns the type it was given, so a FittedLabel can be created and coloured in one expression.
// WindowText is the role QLabel draws its text with.
template <typename Label>
Label* coloured(Label* label, kits::FwColor color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color.toQColor());
  label->setPalette(palette);
  return label;
}

QLabel* infoLabel(const QString& text, const kits::FwTextStyle& style, kits::FwColor color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Page titles reach these labels: as plain text, a title that contains tags is shown as typed.
  label->setTextFormat(Qt::PlainText);
  label->setFont(style.font());
  return coloured(label, color);
}

// Ancestors come root first and the page itself last: "Home", an empty title and "Plan" give "Home
// › Untitled › Plan" when `untitled` is "Untitled". Reads state.page unchecked, so the state must
// have one.
QString pathText(const InspectorState& state, const QString& untitled) {
  QStringList titles;
  for (const Page& ancestor : state.ancestors) titles << shownTitle(ancestor.title, untitled);
  titles << shownTitle(state.page->title, untitled);
  return titles.join(QStringLiteral(" \u203A "));
}

void setChangedText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

// Dereferences the statistics and the page, so it must get a ready state. The order of the rows
// here is their order on screen and the order of values_.
InspectorInfoList::Shown InspectorInfoList::shownOf(const InspectorState& state, const InspectorTexts& texts) {
  const PageStatistics& stats = *state.stats;
  Shown shown;
  shown.rows = {{texts.created, texts.date(stats.createdAt)},       {texts.edited, texts.date(stats.editedAt)},
                {texts.words, texts.number(stats.words)},           {texts.characters, texts.number(stats.characters)},
                {texts.blocks, texts.number(stats.blocks)},         {texts.mentionedIn, texts.number(stats.mentionedIn)}};
  // This row comes and goes: with 0 bytes there are six rows, from 1 byte on there are seven,
  // which forces a new list.
  if (state.attachmentBytes >= 1) shown.rows.emplace_back(texts.attachments, texts.fileSize(state.attachmentBytes));
  shown.path = pathText(state, texts.untitled);
  shown.collection = state.collection;
  shown.uid = state.page->uid;
  return shown;
}

// Compares before it writes, so a refusal leaves the labels and shown_ untouched. Row names must
// match, values may differ; a language change that alters a name therefore needs a new list.
bool InspectorInfoList::showInPlace(const InspectorState& state, const InspectorTexts& texts) {
  Shown next = shownOf(state, texts);
  const auto sameName = [](const auto& a, const auto& b) { return a.first == b.first; };
  if (next.collection != shown_.collection || next.uid != shown_.uid ||
      !std::equal(next.rows.begin(), next.rows.end(), shown_.rows.begin(), shown_.rows.end(), sameName)) {
    return false;
  }
  // The comparison above also required equal row counts, so i is a valid index into values_.
  for (std::size_t i = 0; i < next.rows.size(); ++i) setChangedText(values_[i], next.rows[i].second);
  setChangedText(path_, next.path);
  shown_ = std::move(next);
  return true;
}

InspectorInfoList::InspectorInfoList(const InspectorState& state, const InspectorTexts& texts,
                                     InspectorInfoActions actions, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("inspector-info"));
  const kits::FwTheme& theme = kits::FwTheme::of(parent ? parent : this);
  const kits::FwTextStyle body = kits::TyText::body(this);
  const kits::FwTextStyle heading = kits::TyText::label(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kInset, kInset, kInset, kInset);
  // Gaps come from the row margins instead: two neighbouring rows stand 4 + 4 = 8 apart, and a
  // section title 4 + 12 = 16 below the last row.
  column->setSpacing(0);

  shown_ = shownOf(state, texts);
  for (const auto& [name, value] : shown_.rows) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, kRowPad, 0, kRowPad);
    row->setSpacing(kLabelGap);
    row->addWidget(infoLabel(name, body, theme.textSecondary, this));
    row->addStretch(1);
    QLabel* shown = infoLabel(value, body, theme.text, this);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(shown);
    values_.push_back(shown);
    column->addLayout(row);
  }

  const auto section = [&](const QString& title) {
    column->addSpacing(kSectionGap);
    column->addWidget(infoLabel(title, heading, theme.text, this));
    column->addSpacing(kRowPad);
  };
  section(texts.path);
  path_ = infoLabel(shown_.path, body, theme.text, this);
  path_->setObjectName(QStringLiteral("inspector-path"));
  path_->setWordWrap(true);
  column->addWidget(path_);

  if (state.collection) {
    section(texts.collection);
    auto* open = new kits::TyButton(shownTitle(state.collection->title, texts.untitled), kits::TyButtonKind::text, this);
    open->setObjectName(QStringLiteral("inspector-collection"));
    open->setIcon(kits::FwIcons::collection);
    // Copied because the button outlives this call, while `state` is only a reference. Calling an
    // empty std::function would throw, hence the check in the callback.
    const Page collection = *state.collection;
    open->setOnPressed([openPage = actions.openPage, collection] {
      if (openPage) openPage(collection);
    });
    column->addWidget(open, 0, Qt::AlignLeft);
  }

  section(texts.identifier);
  QFont mono = kits::TyText::caption(this).font();
  mono.setFamily(kits::FwFonts::monoFamilyName());
  // One unbroken word: at a large text zoom it is drawn smaller to fit the
  // column rather than cut off.
  auto* uid = coloured(new FittedLabel(QString::fromStdString(state.page->uid), mono, this), theme.text);
  uid->setObjectName(QStringLiteral("inspector-identifier"));
  uid->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  column->addWidget(uid);
  auto* copy = new kits::TyButton(texts.copyLink, kits::TyButtonKind::text, this);
  copy->setObjectName(QStringLiteral("inspector-copy-link"));
  copy->setIcon(kits::FwIcons::link);
  copy->setOnPressed([copyLink = actions.copyLink, uid = state.page->uid] {
    if (copyLink) copyLink(uid);
  });
  column->addWidget(copy, 0, Qt::AlignLeft);
  // Takes the spare height, so the rows stay together at the top.
  column->addStretch(1);
}

}  // namespace vellumo
