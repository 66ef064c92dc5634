#pragma once

#include <QString>

class QWidget;

namespace dk::viewkit {

// A warning box titled "Halvorsten Tamberlund - Dravick". Failures
// ("Error n: ...") end with the request to call technical support; plain
// messages about the entry stand alone.
void warn(const QString &text, QWidget *parent = nullptr);
// Whether a result text is a failure ("Error n: ...") rather than a message
// about the entry.
bool isFailureText(const QString &text);
// The question "Choose Yes to delete the current record or No to exit."
// titled "Delete Rows"; true on Yes.
bool confirmDelete(QWidget *parent = nullptr);

} // namespace dk::viewkit
