#pragma once

#include "platform/text/Numbers.h"
#include "viewkit/SettingsKeys.h"

namespace dk::shell {

// The stored values' names and conversions are the view kit's; the shell
// uses them as its own.
namespace keys = dk::viewkit::keys;
using viewkit::flagText;
using text::leadingNumber; // stored values are read as the older program wrote them
using viewkit::numberText;
using viewkit::readSetting;
using viewkit::toFlag;
using viewkit::toInteger16;
using viewkit::toSingle;
using viewkit::writeSetting;
using viewkit::writeSettings;

// The loaders start-up runs. loadErrPath lets its errors through; the other
// two drop theirs and leave their value as it was.
void loadErrPath();
void loadAlwaysMaximize();
void loadMatlMarkup();

} // namespace dk::shell
