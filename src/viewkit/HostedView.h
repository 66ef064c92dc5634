#pragma once

#include <QWidget>

class QToolBar;

namespace dk::viewkit {

// A working view that the shell shows inside its main panel, one at a time.
// A view is created the first time its list-bar item is chosen, is hidden
// (keeping its state) while another view is in front, and is destroyed when
// it is closed or when the shell unloads every view; its open flag follows
// its life.
class HostedView : public QWidget {
    Q_OBJECT
public:
    explicit HostedView(QWidget *parent = nullptr);
    ~HostedView() override;

    // The help context its controls carry (F1).
    virtual int helpContext() const { return 0; }
    // Asked on every choice of the view's item, before anything else; a view
    // that may not be shown now says why itself and returns false.
    virtual bool mayHost() { return true; }
    // Chosen again while open behind another view.
    virtual void reentered() {}
    // Just brought to the front (focus to its first box, say).
    virtual void afterHosted() {}
    // Re-read its data in place after a change made elsewhere, keeping what
    // the user has chosen (job pickers keep their job). Views that show
    // nothing of that kind leave it empty.
    virtual void refreshOpenView() {}
    // A view in the middle of entering a record says so.
    virtual bool isEditing() const { return false; }
    // Called by the shell before it hides the view for another or closes it
    // (Exit, closing the main window, a repair): a view holding an unsaved
    // edit takes the same save step as a move to another record; when that
    // save is refused it asks whether to discard the edit or stay in it.
    // False: the user stays in the edit, and the shell leaves the view as it
    // is (in front, open). A refresh never calls it.
    virtual bool mayLeave() { return true; }
    // A view whose refresh re-reads only its lists and leaves the entry in
    // progress as typed says so: the refresh then reaches it as usual.
    virtual bool refreshKeepsEdit() const { return false; }
    // A refresh came while the view is in the middle of an entry (and its
    // refresh would not keep it): nothing is saved, dropped or asked, and the
    // view re-reads its data once the entry ends, saved or cancelled.
    virtual void refreshWhenEntryEnds() {}
    // Coming to the front: the main window's own toolbar has just been
    // emptied; a view that works through it (the e-mail view's band) puts its
    // tools there and handles them itself. The bar shows only when it holds tools.
    virtual void fillMainToolBar(QToolBar *bar) {}

signals:
    // Emitted when the view asks to be closed.
    void closeRequested();

protected:
    // Lets the view itself hold the focus, for its own keys while none of
    // its boxes has it: Tab and the view's code give it the focus, a click
    // never does. A click on no box of the view (a tool of its toolbar, a
    // navigation button, the background) leaves the focus where it was, in
    // the box the user typed in, so that the keys typed next go on there.
    void letViewHoldFocus();
};

} // namespace dk::viewkit
