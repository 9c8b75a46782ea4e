/*
 * Builds a column of explanatory headings and paragraphs with a row for the installation id. The
 * constructor creates empty labels in texts_; retranslate() fills them by position and restyle()
 * sets font and colour by the heading flag. load() then fetches the id, and showId() adds its
 * label and copy button and runs both methods again. Since they also run when the view is shown or
 * gets a new parent, both must work repeatedly and with no id present.
 */
#include "diagnostics/ui/telemetry_info_view.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "log/diagnostic_log.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/kit_scope.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "l10n/app_localizations.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

constexpr int kParagraphGap = 4, kSectionGap = 16;

QLabel* paragraphLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TelemetryInfoView::TelemetryInfoView(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("telemetry-info"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Heading, paragraph, three times; then the id heading, its row and hint.
  for (int i = 0; i < 4; ++i) {
    if (i > 0) column->addSpacing(kSectionGap);
    auto* heading = paragraphLabel(this);
    column->addWidget(heading);
    column->addSpacing(kParagraphGap);
    // The flag marks a heading for restyle(). The order of insertion matters, as retranslate()
    // assigns texts by index.
    texts_.emplace_back(heading, true);
    if (i == 3) break;
    auto* paragraph = paragraphLabel(this);
    column->addWidget(paragraph);
    texts_.emplace_back(paragraph, false);
  }
  idRow_ = new QWidget(this);
  idRow_->setObjectName(QStringLiteral("telemetry-id-row"));
  // Keeps room for the row while it has no content, which lasts for good if no id can be loaded.
  idRow_->setMinimumHeight(kEmptyRowHeight);
  auto* row = new QHBoxLayout(idRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  column->addWidget(idRow_);
  column->addSpacing(kParagraphGap);
  auto* hint = paragraphLabel(this);
  column->addWidget(hint);
  // The eighth and last entry: the loop adds three pairs and the id heading, indexes 0 to 6, and
  // the hint is 7.
  texts_.emplace_back(hint, false);
  column->addStretch(1);
  retranslate();
  restyle();
  kits::FwText::follow(this, this, [this] { restyle(); });
  // Started last because showId() needs idRow_ and its layout to exist.
  scope_.start(load(), "telemetry");
}

TelemetryInfoView::~TelemetryInfoView() = default;

QCoro::Task<void> TelemetryInfoView::load() {
  if (!actions_.loadId) co_return;
  std::optional<std::string> id;
  try {
    id = co_await scope_.await([&] { return actions_.loadId(); });
  } catch (const ScopeEnded&) {
    // Rethrown ahead of the catch-all, which would log the end of the scope as a failure and let
    // the method carry on.
    throw;
  } catch (...) {
    DiagnosticLog::record("telemetry", std::current_exception());
  }
  if (id) showId(*id);
}

// Adds new widgets on each call, so it is meant to run once; load() calls it at most once.
void TelemetryInfoView::showId(const std::string& id) {
  id_ = new QLabel(QString::fromStdString(id), idRow_);
  id_->setObjectName(QStringLiteral("telemetry-installation-id"));
  id_->setTextFormat(Qt::PlainText);
  id_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Made without a label; the retranslate() call below supplies it.
  copy_ = new kits::TyButton(QString(), kits::TyButtonKind::secondary, idRow_);
  copy_->setObjectName(QStringLiteral("telemetry-copy-id"));
  copy_->setOnPressed([this] { copyId(); });
  // The cast relies on the constructor having given idRow_ a QHBoxLayout.
  auto* row = static_cast<QHBoxLayout*>(idRow_->layout());
  row->addWidget(id_);
  row->addWidget(copy_);
  row->addStretch(1);
  retranslate();
  restyle();
}

void TelemetryInfoView::copyId() {
  if (!id_) return;
  QGuiApplication::clipboard()->setText(id_->text());
  // Told only while the view is still on screen.
  const auto texts = VellumoCoreLocalizations::maybeOf(this);
  // The copy itself is already done here; a missing notify action or missing texts only drop the
  // message.
  if (isVisible() && texts && actions_.notify) actions_.notify(texts->installationIdCopied(), kits::TyToastKind::success);
}

void TelemetryInfoView::retranslate() {
  const auto core = VellumoCoreLocalizations::maybeOf(this);
  const auto app = AppLocalizations::maybeOf(this);
  // With either set of texts missing, the labels keep what they had until a later call finds both.
  if (!core || !app) return;
  const QString shown[] = {core->privacyWhatWeSend(),       core->privacyWhatWeSendDetails(),
                           core->privacyWhatWeNeverSend(),  core->privacyNeverSentDetails(),
                           core->whoReceivesIt(),           app->crashReportServiceNote(),
                           core->installationIdLabel(),     core->installationIdHint()};
  // texts_ must not hold more entries than the eight in `shown`, and both must keep the same
  // order; a new label needs its text at the same position.
  for (std::size_t i = 0; i < texts_.size(); ++i) texts_[i].first->setText(shown[i]);
  if (copy_) {
    if (const auto kit = TessaryLocalizations::maybeOf(this)) copy_->setLabel(kit->copy());
  }
}

void TelemetryInfoView::restyle() {
  for (const auto& [label, heading] : texts_) {
    const auto style = heading ? kits::TyText::bodyStrong(this) : kits::TyText::body(this);
    label->setFont(style.font());
    // Changes a copy of the label's own palette, so that its other colour roles are kept.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     (heading ? style.color : kits::FwTheme::of(this).textSecondary).toQColor());
    label->setPalette(palette);
  }
  if (id_) {
    // Starts from the body font and replaces only the family, so the id keeps the size of the text
    // around it.
    QFont mono = kits::TyText::body(this).font();
    mono.setFamily(kits::FwFonts::monoFamilyName());
    id_->setFont(mono);
    QPalette palette = id_->palette();
    palette.setColor(QPalette::WindowText, kits::FwTheme::of(this).text.toQColor());
    id_->setPalette(palette);
  }
}

// Texts and looks are read again when shown: the view may have been made
// before its ancestors joined the window.
void TelemetryInfoView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  retranslate();
  restyle();
}

void TelemetryInfoView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Texts and theme are both looked up from this widget, so a new parent can change either; a new
  // language changes only the texts.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
  if (event->type() == QEvent::ParentChange) restyle();
}

}  // namespace vellumo
