#pragma once

#include <QString>
#include <QStringList>

namespace dk::test {

// The text a reader sees in a PDF, read back with pdftotext -layout; one
// entry per page.
QStringList pdfPages(const QString &pdfPath);

// The document title a PDF gives its reader.
QString pdfTitle(const QString &pdfPath);

// The line of `text` that holds `needle`, without its run of blanks.
QString lineWith(const QString &text, const QString &needle);

} // namespace dk::test
