/*
 * Builds a column with a fixed-height header above a content widget and passes title and tab calls
 * on to the widgets in that header. The title area, tab bar and close button all sit in the header
 * row from construction on, and setTabs only switches which of the first two is visible. The
 * selected index is not kept here: it and the selection callback go straight to the tab bar.
 */
#include "kits/tessary/ui/ty_tabbed_panel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_panel_chrome_rules.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_tab_bar.h"

namespace vellumo::kits {
namespace {

using R = TyHeaderBarRules;

// The header's strip: no fill, the divider along its bottom edge.
class PanelHeader final : public QWidget {
 public:
  explicit PanelHeader(QWidget* parent) : QWidget(parent) {
    setFixedHeight(int(R::kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), FwTheme::of(this).divider.toQColor());
  }
};

}  // namespace

TyTabbedPanel::TyTabbedPanel(QWidget* content, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), content_(content) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new PanelHeader(this);
  header_->setObjectName(QStringLiteral("ty-tabbed-panel-header"));
  headerRow_ = new QHBoxLayout(header_);
  // The bottom margin of 1 keeps the row's children off the last pixel line, where the header
  // paints its divider. Children paint over their parent and could cover it.
  headerRow_->setContentsMargins(int(R::kPadding), 0, int(R::kPadding), 1);
  headerRow_->setSpacing(0);
  titleArea_ = new QWidget(header_);
  auto* titleRow = new QHBoxLayout(titleArea_);
  titleRow->setContentsMargins(4, 0, 0, 0);
  title_ = new TyHeadingLabel(QString(), titleArea_);
  titleRow->addWidget(title_, 1, Qt::AlignVCenter);
  headerRow_->addWidget(titleArea_, 1);
  tabBar_ = new TyTabBar(header_);
  tabBar_->setObjectName(QStringLiteral("ty-tabbed-panel-tabs"));
  tabBar_->setCompactWhenCrowded(true);
  tabBar_->hide();
  // Title area and tab bar both stretch by 1, but a layout gives a hidden widget no room, so the
  // visible one gets the width left beside the close button.
  headerRow_->addWidget(tabBar_, 1, Qt::AlignBottom | Qt::AlignLeft);
  close_ = new TyIconButton(FwIcons::close, TessaryTexts::of(this).close(), header_, 28);
  close_->setObjectName(QStringLiteral("ty-tabbed-panel-close"));
  close_->setOnPressed(std::move(onClose));
  headerRow_->addWidget(close_, 0, Qt::AlignVCenter);
  column->addWidget(header_);
  // Content may be null, which leaves just the header. Otherwise it becomes a child of the panel,
  // is destroyed with it, and takes the height below the header.
  if (content_) {
    content_->setParent(this);
    column->addWidget(content_, 1);
  }
}

void TyTabbedPanel::setTitle(const QString& title) { title_->setText(title); }

void TyTabbedPanel::setTabs(std::vector<TyPanelTab> tabs) {
  // With tabs the title is not shown.
  const bool any = !tabs.empty();
  // The move hands the vector over, so whether it holds tabs has to be read before this line.
  tabBar_->setTabs(std::move(tabs));
  titleArea_->setVisible(!any);
  tabBar_->setVisible(any);
}

void TyTabbedPanel::setSelectedIndex(int index) { tabBar_->setSelectedIndex(index); }

void TyTabbedPanel::setOnSelect(std::function<void(int)> onSelect) { tabBar_->setOnSelect(std::move(onSelect)); }

void TyTabbedPanel::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The tooltip in the language of the catalogue above, once placed.
  if (e->type() == QEvent::ParentChange) close_->setTooltip(TessaryTexts::of(this).close());
}

}  // namespace vellumo::kits
