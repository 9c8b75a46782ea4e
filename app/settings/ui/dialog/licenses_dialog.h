// LicensesDialog: the licences that the program's packages register, each
// under the names of the packages it covers, over the window of `opener`.
//
// UI thread only.
#pragma once

class QWidget;

namespace vellumo::LicensesDialog {

void open(QWidget* opener);

}  // namespace vellumo::LicensesDialog
