#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>

namespace dk::viewkit {

// The job box of the job views: an editable drop-down of every job. Typing
// (keys, or any edit of the text by the user: a paste with the mouse, say)
// never re-reads the view; Enter pads a number to eight digits ("1001"
// becomes "00001001") and asks for a re-read when the result is a listed
// job. Anything else beeps, says the job is not on file (when something was
// typed) and puts the job the view shows back in the box, so that the box
// and the figures always belong to the same job. A choice from the list, or
// a job put in by code, is the job shown, whatever was typed before it.
//
// Leaving the box settles what was typed as Enter does, wherever the focus
// goes (another box, the grid, a button, the list bar), but for the box's
// own list and another window (the client lookup, a message). A click on
// no box of the view (a tool of the toolbar, a navigation button) leaves
// the focus in the box and the settling to what the click does, since the
// client lookup drops what was typed. A click that leaves the box with a
// number not on file does nothing but say so, and the focus comes back into
// the box. A button's accelerator (Alt+A for "&Apply") settles it as a
// click on the button does. Once the focus has gone, the box shows no
// selection, whatever settled it.
class JobPicker : public QComboBox {
    Q_OBJECT
public:
    explicit JobPicker(QWidget *parent = nullptr);

    // The list, read again: the job shown stays the job shown, and what is
    // being typed stays as it is (text, cursor and selection).
    void setJobs(const QStringList &jobs);
    // The job the view shows: the box's text, but for what was typed and not yet accepted.
    QString job() const { return m_shown; }
    // A job put in by code (the load, the client lookup): it becomes the
    // job shown, whatever was typed before it.
    void putJob(const QString &job);
    bool typing() const { return m_typing; }
    bool isListed(const QString &job) const { return findText(job, Qt::MatchFixedString) >= 0; }
    // Before the view acts on the job (posting, printing, a line added,
    // saved or deleted, a step through its records): what was typed since
    // the last accepted Enter is accepted as Enter accepts it. False when it
    // named no job of the list; the shown job is back in the box then.
    bool settle();
    // How the view says that a number is not on file (the number as typed,
    // padded when it is one); by default a message box "Job 00009999 is not on file.".
    void setNotOnFileNotice(std::function<void(const QString &number)> notice) { m_notOnFile = std::move(notice); }
    // While `holds` says so (it has said why), the box keeps the job shown:
    // a number typed or pasted, or a job chosen in the box's list (clicked,
    // reached with the arrow keys or the wheel), is refused at once with a
    // beep, and the job shown is back in the box.
    void setHoldsJob(std::function<bool()> holds) { m_holds = std::move(holds); }

signals:
    // The view shows the job in the box now.
    void jobChosen();

protected:
    void keyPressEvent(QKeyEvent *key) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool accept();
    void edited();
    // A beep and the job shown back in the box, when `holds` says so.
    bool refusedWhileHeld();
    void putBackShownJob();
    void selectAllText();

    bool m_typing = false;
    bool m_accepting = false;
    QString m_shown; // the job the view shows
    std::function<void(const QString &)> m_notOnFile;
    std::function<bool()> m_holds;
};

} // namespace dk::viewkit
