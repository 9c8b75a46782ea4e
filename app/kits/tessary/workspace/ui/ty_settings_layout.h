// TySettingsLayout: the settings screen's two columns — a navigation column
// with a title and one row per section (one Tab stop, arrows move focus),
// and the selected section's title, close button, content and footer.
// TySettingsDialog: the modal frame around it, at most 880 × 600 and 24
// points inside the window's edges; it takes focus when it opens and asks
// to close on Escape.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/workspace/ty_settings_navigation.h"
#include "kits/tessary/workspace/ui/ty_panel_motion.h"

namespace vellumo::kits {

class TyIconButton;

class TySettingsSectionRow final : public TyInteractive {
 public:
  TySettingsSectionRow(const TySettingsSection& section, QWidget* parent);
  void setSection(const TySettingsSection& section, bool selected);
  const QString& id() const { return section_.id; }

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  TySettingsSection section_;
  bool selected_ = false;
  TyColorTween fill_;
};

class TySettingsLayout : public QWidget {
 public:
  explicit TySettingsLayout(QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setSections(std::vector<TySettingsSection> sections, const QString& selectedId);
  // Shows `content` for the selected section, scrolled to the top when the
  // section changed.
  void setContent(QWidget* content);
  void setFooter(QWidget* footer);
  void setNavigationWidth(double width);
  void setOnSelect(std::function<void(const QString&)> f) { onSelect_ = std::move(f); }
  void setOnClose(std::function<void()> f);

  TySettingsSectionRow* row(const QString& id) const;
  QScrollArea* contentScroll() const { return contentScroll_; }
  QScrollArea* navigationScroll() const { return navScroll_; }
  std::optional<QString> rovingId() const { return roving_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void revealRow(QWidget* row);

  QWidget* nav_;
  QWidget* rowsBox_;
  QScrollArea* navScroll_;
  QWidget* header_;
  TyIconButton* close_;
  QScrollArea* contentScroll_;
  QWidget* footerLine_;
  QWidget* footerBox_;
  QPointer<QWidget> footer_;
  QString title_;
  QString heading_;
  std::vector<TySettingsSection> sections_;
  QString selectedId_;
  std::optional<QString> roving_;
  std::map<QString, QPointer<TySettingsSectionRow>> rows_;
  double navigationWidth_ = 220;
  std::function<void(const QString&)> onSelect_;
  // The navigation list's offset while it eases a focused row into view.
  TyPanelMotion navReveal_{0};
};

class TySettingsDialog : public QWidget {
 public:
  TySettingsDialog(QWidget* content, const QString& semanticLabel, QSizeF maxSize = {880, 600}, QWidget* parent = nullptr);
  // Asked on Escape; the route decides whether it closes.
  void setOnDismiss(std::function<void()> f) { onDismiss_ = std::move(f); }
  // Sizes itself for a screen (the window it is shown in) of `screen`.
  void fitTo(QSizeF screen);

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QSizeF maxSize_;
  std::function<void()> onDismiss_;
};

}  // namespace vellumo::kits
