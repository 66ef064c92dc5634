#pragma once

#include "platform/prompter/HelpPlace.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace dk { class Outcome; }

namespace dk::viewkit {

// A warning box titled "Halvorsten Tamberlund - Dravick" with a message
// about the entry, as it stands. F1 on it opens the help of the view or
// dialog it is about (helpOf), or the place given.
void warn(const QString &text, QWidget *about);
void warn(const QString &text, const HelpPlace &help, QWidget *parent = nullptr);
// An outcome that is not done, as a failure box of the Error kind
// (FailureBox.h): a failure with the request to call technical support, a
// refusal as it stands.
void warn(const dk::Outcome &outcome, QWidget *about);
// The question "Choose Yes to delete the current record or No to exit."
// titled "Delete Rows", with the records Yes deletes named under it, one a
// line ("department 02 (Press)"); true on Yes. F1 on it opens the help on
// deleting a record.
bool confirmDelete(const QStringList &named, QWidget *parent);
// After a refused save on the way out of a record: true when the user
// chooses to discard the edit, false to stay in it.
bool confirmDiscard(QWidget *parent);

} // namespace dk::viewkit
