/*
 * Assembles the About panel as one column of centred labels inside a small dialog, then opens it
 * over the opener. Styles, colours and the button text are taken from the opener, because the
 * column has no parent while it is filled.
 */
#include "kits/tessary/ui/ty_about_dialog.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_text.h"

namespace vellumo::kits {
namespace {

QLabel* centred(const QString& text, const FwTextStyle& style, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignHCenter);
  l->setWordWrap(true);
  l->setFont(style.font());
  QPalette pal = l->palette();
  // WindowText is the palette role QLabel draws its text with; the font alone carries no colour.
  pal.setColor(QPalette::WindowText, style.color.toQColor());
  l->setPalette(pal);
  return l;
}

}  // namespace

TyDialog* TyAboutDialog::open(QWidget* opener, QWidget* logo, const Texts& texts) {
  auto* d = new TyDialog(QString(), TyDialogSize::small);
  // The dialog has an empty title, so the application's name serves as its accessible label.
  setAccessibleLabel(d, texts.appName);
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 8, 0, 0);
  v->setSpacing(0);
  if (logo) {
    // The column becomes the logo's parent and so deletes it with itself. Without a logo the name
    // moves up, with no gap left for it.
    logo->setParent(column);
    logo->setFixedSize(64, 64);
    v->addWidget(logo, 0, Qt::AlignHCenter);
    v->addSpacing(12);
  }
  const FwTheme t = FwTheme::of(opener);
  // The presets turn the ellipsis on; it is switched off here for the name, whose label wraps.
  auto* name = centred(texts.appName, TyText::display(opener).withEllipsis(false), column);
  setAccessibleRole(name, QAccessible::Heading);
  v->addWidget(name);
  v->addSpacing(4);
  v->addWidget(centred(texts.tagline, TyText::body(opener).withColor(t.textSecondary), column));
  v->addSpacing(8);
  v->addWidget(centred(texts.version, TyText::body(opener), column));
  if (!texts.details.isEmpty()) {
    v->addSpacing(4);
    for (const QString& line : texts.details) v->addWidget(centred(line, TyText::captionSecondary(opener), column));
  }
  v->addSpacing(12);
  v->addWidget(centred(texts.footer, TyText::captionSecondary(opener), column));
  d->setContent(column);
  d->setActions({{TessaryTexts::of(opener).close(), [d] { d->closeWithoutResult(); }, TyButtonKind::secondary, true}});
  TyDialog::open(opener, d);
  return d;
}

}  // namespace vellumo::kits
