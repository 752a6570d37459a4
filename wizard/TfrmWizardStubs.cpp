/*
 * Gives the password and list-editor button handlers bodies that do nothing.
 */
#include "wizard/TfrmWizard.h"
namespace vantle {
void TfrmWizard::btnPasswordClick() {}
void TfrmWizard::btnFolderListClick() {}
void TfrmWizard::btnTypeListClick() {}
}  // namespace vantle
