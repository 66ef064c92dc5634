#pragma once

#include "platform/Outcome.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QToolBar;
class QVBoxLayout;

namespace dk::viewkit {

// One tool of a toolbar layout file (".tb").
struct ToolEntry {
    QString name;        // upper-cased; the view recognises a click by it
    QString caption;
    QString picture;     // see toolPicture()
    QString tip;
    QString group;       // checked group: the checked tool of the group is the chosen one
    bool checkable = false; // a lone on/off tool (tools of a group are always checkable)
    bool checked = false;
    bool beginGroup = false; // a separator before the tool
    bool visible = true;
    int position = 0;    // place in its band, from 0
};

struct BandEntry {
    QString name;
    QList<ToolEntry> tools; // in position order
};

// Reads a layout file into `bands`. Done, or a failure saying why it cannot
// be read (the file's name included), with `bands` left empty.
Outcome readToolbarLayout(const QString &path, QList<BandEntry> *bands);

// Adds one tool of a layout to a toolbar: its picture, caption, tip, checked
// state and visibility, named by the tool's name, with the separator before
// it that comes and goes with it.
QAction *addLayoutTool(QToolBar *bar, const ToolEntry &tool);

// The toolbar of a view, built from a layout file: one row of tools per band.
// A click reports the tool by its upper-cased name. Tools of one checked
// group behave as a pair of option buttons: clicking the unchecked one
// checks it and unchecks the others, clicking the checked one changes
// nothing. Views set and read checked states by position in a band.
class ToolbarLayout : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarLayout(QWidget *parent = nullptr);

    // The layout file's path in the program folder (appDir).
    static QString layoutPath(const QString &fileName);

    // Empties the toolbar.
    void clear();
    // Empties the toolbar and loads the layout; returns "" or the reason the
    // file could not be read, in which case the toolbar stays empty.
    QString loadLayout(const QString &path);

    int bandCount() const { return m_bands.size(); }
    int toolCount(int band = 0) const;
    QToolBar *band(int index) const;
    QAction *tool(const QString &name) const;        // nullptr when the layout has none
    QAction *toolAt(int position, int band = 0) const;
    QString toolName(int position, int band = 0) const;

    bool isChecked(int position, int band = 0) const;
    void setChecked(int position, bool on, int band = 0);
    bool isChecked(const QString &name) const;
    void setToolVisible(const QString &name, bool visible);

    // Clicks a tool as the user does.
    void click(const QString &name);

signals:
    // A tool was clicked. `changed`: the click changed a checked state.
    void toolClicked(const QString &name, bool changed);

private:
    struct Band {
        QToolBar *bar = nullptr;
        QList<QAction *> tools; // by position
    };
    void onTriggered(QAction *action);

    QVBoxLayout *m_layout;
    QList<Band> m_bands;
};

} // namespace dk::viewkit
