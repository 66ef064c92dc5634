/*
 * Builds the version text and the notice strings for the splash and the About box. The version
 * numbers come from build macros, which are 1, 0 and 0 when the build defines none.
 */
#include "Version.h"

#ifndef DK_VERSION_MAJOR
#define DK_VERSION_MAJOR 1
#endif
#ifndef DK_VERSION_MINOR
#define DK_VERSION_MINOR 0
#endif
#ifndef DK_VERSION_REVISION
#define DK_VERSION_REVISION 0
#endif

namespace dk::shell {

QString versionText(int major, int minor, int revision)
{
    // Example: 1, 0, 0 gives "Version 1.00.0000"; the field widths only pad, so a revision of
    // 12345 prints all five digits.
    return QStringLiteral("Version %1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'));
}

QString programVersionText()
{
    return versionText(DK_VERSION_MAJOR, DK_VERSION_MINOR, DK_VERSION_REVISION);
}

QString makerNotice()
{
    return QStringLiteral("Copyright \u00A9 Halvorsten Software. All rights reserved.");
}

QString legalNotice()
{
    return QStringLiteral("Warning: this program is protected by copyright law and international treaties. "
                          "Unauthorized reproduction or distribution of this program, or any portion of it, "
                          "may result in severe civil and criminal penalties.");
}

} // namespace dk::shell
