/*
 * Turns a picked icon into the string a page stores, and a stored string back into the picker's
 * opening state. A value is a prefix plus a payload: "emoji:" with one grapheme cluster, or "fw:"
 * with a kit icon name. start() reads the same two prefixes that kitIconValue(), emojiValue() and
 * randomValue() write, so a prefix must change in all of them together. The functions are static
 * and share nothing but two fixed lists.
 */
#include "pages/page_icon_choice.h"

#include <array>

#include <QTextBoundaryFinder>


namespace vellumo {
namespace {

using kits::FwIcons;

// The order here is the order of the grid and of its numbered labels. An entry too many does not
// compile, but one too few does: the last slot would then hold a value-initialized icon, so change
// kGridCount along with the list.
constexpr std::array<FwIcons, PageIconChoice::kGridCount> kIconGridIcons = {
    FwIcons::fileText,   FwIcons::notes,       FwIcons::draft,      FwIcons::bookmark,      FwIcons::lightbulb,
    FwIcons::star,       FwIcons::heart,       FwIcons::flame,      FwIcons::target,        FwIcons::trophy,
    FwIcons::calendar,   FwIcons::clock,       FwIcons::checkSquare, FwIcons::briefcase,    FwIcons::graduationCap,
    FwIcons::home,       FwIcons::person,      FwIcons::chatBubble, FwIcons::mail,          FwIcons::folder,
    FwIcons::tags,       FwIcons::pin,         FwIcons::link,       FwIcons::image,         FwIcons::musicNote,
    FwIcons::camera,     FwIcons::plane,       FwIcons::car,        FwIcons::coffee,        FwIcons::forkKnife,
    FwIcons::leaf,       FwIcons::sun,         FwIcons::moon,       FwIcons::wallet,        FwIcons::piggyBank,
    FwIcons::shoppingBag, FwIcons::gift,       FwIcons::wrench,     FwIcons::labFlask,      FwIcons::flechette,
    FwIcons::collection, FwIcons::graph,       FwIcons::quote,      FwIcons::codeBlock,     FwIcons::callout,
    FwIcons::template_,  FwIcons::lock,        FwIcons::inbox};

// Built on the first call and kept for the rest of the run, which is what lets randomEmojis() hand
// out a span over it. With fewer than kRandomCount entries the rest would be empty strings, and
// randomValue() could then return a bare "emoji:".
const std::array<QString, PageIconChoice::kRandomCount>& iconChoiceRandomList() {
  static const std::array<QString, PageIconChoice::kRandomCount> list = {
      QStringLiteral("📝"), QStringLiteral("📚"), QStringLiteral("📖"), QStringLiteral("📓"),
      QStringLiteral("📔"), QStringLiteral("📒"), QStringLiteral("📕"), QStringLiteral("📗"),
      QStringLiteral("📘"), QStringLiteral("📙"), QStringLiteral("🗒️"), QStringLiteral("🗂️"),
      QStringLiteral("📁"), QStringLiteral("📌"), QStringLiteral("📎"), QStringLiteral("🔖"),
      QStringLiteral("🏷️"), QStringLiteral("🧭"), QStringLiteral("🧩"), QStringLiteral("🔍"),
      QStringLiteral("💡"), QStringLiteral("⭐"), QStringLiteral("✨"), QStringLiteral("🎯"),
      QStringLiteral("🚀"), QStringLiteral("🌱"), QStringLiteral("🌿"), QStringLiteral("🍀"),
      QStringLiteral("🌊"), QStringLiteral("🔥"), QStringLiteral("⚙️"), QStringLiteral("🛠️"),
      QStringLiteral("🧪"), QStringLiteral("🔬"), QStringLiteral("🎨"), QStringLiteral("🎵"),
      QStringLiteral("🏠"), QStringLiteral("✈️"), QStringLiteral("🍽️"), QStringLiteral("❤️")};
  return list;
}

}  // namespace

std::vector<IconOption> PageIconChoice::gridOptions(const QString& labelPrefix) {
  std::vector<IconOption> options;
  options.reserve(kIconGridIcons.size());
  int n = 0;
  for (FwIcons icon : kIconGridIcons) {
    // The counter rises before it is used, so a prefix of "Icon " gives "Icon 1" to "Icon 48".
    options.push_back({kits::FwIconSet::name(icon), icon, labelPrefix + QString::number(++n)});
  }
  return options;
}

std::span<const QString> PageIconChoice::randomEmojis() { return iconChoiceRandomList(); }

IconPickerStart PageIconChoice::start(const std::optional<QString>& current) {
  IconPickerStart start;
  if (!current) return start;
  start.canRemove = true;
  const QString emojiPrefix = QStringLiteral("emoji:");
  const QString kitPrefix = QStringLiteral("fw:");
  // The payload must not be empty: a bare "emoji:" matches neither branch and leaves the picker on
  // the icons tab with nothing selected, though the icon can still be removed. An "fw:" name the
  // kit does not know ends the same way.
  if (current->startsWith(emojiPrefix) && current->size() > emojiPrefix.size()) {
    start.tab = IconPickerTab::emoji;
    start.emojiField = current->mid(emojiPrefix.size());
  } else if (current->startsWith(kitPrefix)) {
    if (std::optional<kits::FwIcons> icon = kits::FwIconSet::fromName(current->mid(kitPrefix.size()))) {
      start.selectedName = kits::FwIconSet::name(*icon);
    }
  }
  return start;
}

std::optional<QString> PageIconChoice::firstEmoji(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
  // Cuts by grapheme, not by QChar, so a sequence stays whole: for " ❤️ hi" the boundary is at 2,
  // after the heart and its variation selector.
  const qsizetype end = finder.toNextBoundary();
  return end <= 0 ? trimmed : trimmed.left(end);
}

std::optional<QString> PageIconChoice::emojiValue(const QString& text) {
  std::optional<QString> emoji = firstEmoji(text);
  if (!emoji) return std::nullopt;
  return QStringLiteral("emoji:") + *emoji;
}

QString PageIconChoice::randomValue(std::mt19937& random) {
  const auto& list = iconChoiceRandomList();
  // Both bounds are inclusive, hence size() - 1: indexes 0 to 39 for 40 entries.
  std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
  return QStringLiteral("emoji:") + list[pick(random)];
}

}  // namespace vellumo
