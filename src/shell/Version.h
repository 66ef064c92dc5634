#pragma once

#include <QString>

namespace dk::shell {

// "Version " + major + "." + minor (two digits at least) + "." + revision (four digits at least).
QString versionText(int major, int minor, int revision);
// The version of this build.
QString programVersionText();

// The maker's notice line and the legal notice of the splash and the About box.
QString makerNotice();
QString legalNotice();

} // namespace dk::shell
