#pragma once

#include "platform/widgets/Dialogs.h"

// The player's open dialog: Qt's own file dialog, titled with the product's
// name, its sizes, types and dates in Russian whatever the locale of the
// environment, opened large enough to show every column and, after the
// first opening in a run, at the size the user last gave it.
bool RunOpenFileDialog(const OpenFilesRequest &request, OpenFilesAnswer *answer);
