// ShellTexts: the catalogues the workspace's menus, dialogs and palette
// items read their labels from, for one locale.
#pragma once

#include "model/blocks/annotation_color.h"
#include "model/blocks/block_type.h"
#include "l10n/app_localizations.h"
#include "l10n/fenwyk_localizations.h"
#include "l10n/orbisk_sync_localizations.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

// The localized name of a highlight colour, from the core catalogue.
QString annotationColorName(const VellumoCoreLocalizations& core, AnnotationColor color);

struct ShellTexts {
  AppLocalizations app;
  TessaryLocalizations tessary;
  VellumoCoreLocalizations core;
  FenwykLocalizations fenwyk;
  OrbiskSyncLocalizations sync;

  static ShellTexts load(const Locale& locale);
  // The label of a block type in menus ("Heading 1", "Bulleted list").
  QString blockTypeLabel(BlockType type) const;
  // The localized name of a highlight colour.
  QString colorName(AnnotationColor color) const;
};

}  // namespace vellumo
