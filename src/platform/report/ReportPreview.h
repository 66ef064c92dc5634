#pragma once

#include "ReportLayout.h"

#include <QPageLayout>
#include <QString>
#include <memory>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace dk::report {

enum class WindowState { Normal, Minimized, Maximized };

// Where the report window opens, in pixels. A width or height of 0 leaves
// the window at its own size; a negative left or top at its own place.
struct WindowPlacement {
    WindowState state = WindowState::Normal;
    int left = -1;
    int top = -1;
    int width = 0;
    int height = 0;
};

// The buttons the preview window offers.
struct PreviewOptions {
    bool printButton = false;
    bool printSetupButton = false;
    bool navigationControls = false;
};

struct PreviewSetup {
    QString windowTitle;
    WindowPlacement placement;
    PreviewOptions options;
    // The printer the window prints on, as the report control has it.
    QString printerName;
    QString outputFileName;
    QPageLayout pageLayout;
};

// Opens the preview window of a report and returns at once: the window is
// not modal and deletes itself when closed. Its Print and Printer Setup
// buttons ask through the prompter.
QPrintPreviewDialog *openReportPreview(std::shared_ptr<const ReportContent> content, const PreviewSetup &setup,
                                       QWidget *parent = nullptr);

// The number of pages a preview window shows.
int previewPageCount(QPrintPreviewDialog *preview);

} // namespace dk::report
