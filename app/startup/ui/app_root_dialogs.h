// The app root's own dialogs: About, Release notes and Credits.
#pragma once

class QWidget;

namespace vellumo {

class ExternalLinks;
namespace kits {
class TyDialog;
}

struct AppRootDialogs {
  // The desktop kit's About panel: logo, name, version, tagline, the
  // component versions and the maker; no links.
  static kits::TyDialog* about(QWidget* context);
  // Medium, titled "Release notes", the notes view and one Close button.
  static kits::TyDialog* releaseNotes(QWidget* context);
  // Large, titled "Credits": the icons, fonts and libraries the program is
  // made with, each linking to its home page through `urls` (which must
  // outlive the dialog), and one Close button.
  static kits::TyDialog* credits(QWidget* context, ExternalLinks& urls);
};

}  // namespace vellumo
