#pragma once

#include <QString>
#include <functional>

namespace dk::dos {

// True in compatible mode (gMode exactly 1): only then are DOS files written.
bool compatible();

// Runs a write-back and gives its result text: empty outside compatible
// mode (body not run) and on success; otherwise "Error " + number + ": " +
// description, or the refusal's message for a value the DOS files cannot
// hold whole.
QString runWriteBack(const std::function<void()> &body);

// Writers that show their own failures hand them to the failure reporter.
// The default shows a warning box through the prompter, titled
// "Halvorsten Tamberlund - Dravick"; the program installs one that adds the
// support sentence. nullptr restores the default.
using FailureReporter = std::function<void(const QString &text)>;
void setFailureReporter(FailureReporter reporter);
void reportFailure(const QString &text);

// For its life, failures that writers would show are collected instead
// (a caller that reports them itself, once, after undoing its work); the
// reporter before it is put back at the end.
class FailureCapture {
public:
    FailureCapture();
    ~FailureCapture();
    FailureCapture(const FailureCapture &) = delete;
    FailureCapture &operator=(const FailureCapture &) = delete;
    QString first() const { return m_first; }

private:
    FailureReporter m_previous;
    QString m_first;
};

// runWriteBack, then any failure shown through the reporter.
QString runReported(const std::function<void()> &body);

} // namespace dk::dos
