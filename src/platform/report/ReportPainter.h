#pragma once

#include "ReportLayout.h"

class QPagedPaintDevice;
class QPainter;

namespace dk::report {

// Lays the content out for the device's page and paints every page on it.
// The device's page layout (size, orientation, margins) must be set before.
// Returns the number of pages, or -1 when the device cannot be painted on.
int paintReport(const ReportContent &content, QPagedPaintDevice *device);

// Paints one laid-out page (from 0) with the painter's origin at the top
// left of the printable area; `dpi` is the device's resolution.
void paintPage(QPainter &p, const ReportLayout &layout, int page, double dpi);

// The page size, orientation and margins the template asks for.
QPageLayout templatePageLayout(const ReportTemplate &t);

} // namespace dk::report
