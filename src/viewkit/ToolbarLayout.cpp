/*
 * Reads toolbar layouts stored as JSON and builds them into stacked QToolBar bands.
 * readToolbarLayout checks the whole file first; it returns the bands with their tools sorted by
 * position, or a failure that names the file and the first fault found. loadLayout empties the
 * widget, reads the layout and makes one action per entry, leaving null slots where positions are
 * skipped. Each action carries its name and group as dynamic properties, which tool lookup and
 * group handling read back. Every trigger passes through onTriggered, which keeps each group to
 * one checked tool and emits toolClicked.
 */
#include "ToolbarLayout.h"
#include "ToolPictures.h"

#include "database/ProgramState.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace dk::viewkit {

namespace {

// The root's format field must hold this value; a file with any other value is refused.
const char *kFormat = "dravick-toolbar/1";

const char *kNameProperty = "dkToolName";
const char *kGroupProperty = "dkToolGroup";

// Fills one tool entry from its JSON object. index is the tool's place in the band: it names a
// tool that has no name and serves as the position when none is given. On false, why holds the
// reason and the entry must not be used.
bool readTool(const QJsonObject &o, int index, ToolEntry *t, QString *why)
{
    t->name = o.value(QLatin1String("name")).toString().trimmed().toUpper();
    if (t->name.isEmpty()) {
        *why = QStringLiteral("tool %1 has no name").arg(index);
        return false;
    }
    t->caption = o.value(QLatin1String("caption")).toString();
    t->picture = o.value(QLatin1String("picture")).toString();
    t->tip = o.value(QLatin1String("tip")).toString();
    t->group = o.value(QLatin1String("group")).toString().trimmed().toUpper();
    // A tool in a group is always checkable, whatever the file says.
    t->checkable = o.value(QLatin1String("checkable")).toBool(false) || !t->group.isEmpty();
    t->checked = o.value(QLatin1String("checked")).toBool(false);
    t->beginGroup = o.value(QLatin1String("beginGroup")).toBool(false);
    t->visible = o.value(QLatin1String("visible")).toBool(true);
    const QJsonValue pos = o.value(QLatin1String("position"));
    if (pos.isUndefined()) {
        t->position = index;
    } else if (pos.isDouble() && pos.toDouble() >= 0 && pos.toDouble() == double(pos.toInt())) {
        t->position = pos.toInt();
    } else {
        *why = QStringLiteral("tool %1 has a position that is not a whole number from 0").arg(t->name);
        return false;
    }
    if (t->checked && !t->checkable) {
        *why = QStringLiteral("tool %1 is checked but neither checkable nor in a group").arg(t->name);
        return false;
    }
    return true;
}

} // namespace

Outcome readToolbarLayout(const QString &path, QList<BandEntry> *bandsRead)
{
    const QString fileName = QFileInfo(path).fileName();
    // Cleared at once and filled only at the end, so on any failure the caller gets no bands.
    bandsRead->clear();
    auto fail = [&](const QString &why) {
        return Outcome::failed(QStringLiteral("The toolbar layout \"%1\" cannot be read: %2.").arg(fileName, why));
    };
    QFile f(path);
    if (!f.exists())
        return fail(QStringLiteral("there is no such file in %1").arg(QFileInfo(path).absolutePath()));
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1 at offset %2").arg(pe.errorString()).arg(pe.offset));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormat))
        return fail(QStringLiteral("it is not a \"%1\" layout").arg(QLatin1String(kFormat)));
    const QJsonArray bands = root.value(QLatin1String("bands")).toArray();
    if (bands.isEmpty())
        return fail(QStringLiteral("it has no bands"));

    QList<BandEntry> out;
    // Tool names must be unique across all bands, so this set is shared by every band; positions
    // and checked counts are kept per band.
    QSet<QString> names;
    for (const QJsonValue &bv : bands) {
        const QJsonObject bo = bv.toObject();
        BandEntry band;
        band.name = bo.value(QLatin1String("name")).toString();
        const QJsonArray tools = bo.value(QLatin1String("tools")).toArray();
        QSet<int> positions;
        QHash<QString, int> checkedInGroup;
        for (int i = 0; i < tools.size(); ++i) {
            ToolEntry t;
            QString why;
            if (!readTool(tools.at(i).toObject(), i, &t, &why))
                return fail(why);
            if (names.contains(t.name))
                return fail(QStringLiteral("the tool name %1 is used twice").arg(t.name));
            if (positions.contains(t.position))
                return fail(QStringLiteral("two tools of band %1 share position %2").arg(out.size()).arg(t.position));
            if (!t.group.isEmpty() && t.checked && ++checkedInGroup[t.group] > 1)
                return fail(QStringLiteral("more than one tool of group %1 is checked").arg(t.group));
            names.insert(t.name);
            positions.insert(t.position);
            band.tools << t;
        }
        // Sorted by position so that loadLayout can fill skipped positions in one pass.
        std::sort(band.tools.begin(), band.tools.end(),
                  [](const ToolEntry &a, const ToolEntry &b) { return a.position < b.position; });
        out << band;
    }
    *bandsRead = out;
    return Outcome::done();
}

// The bands stack vertically with no margins or spacing, and WA_StyledBackground lets the style
// sheet paint this plain QWidget's background.
ToolbarLayout::ToolbarLayout(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ToolBar"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The band background in place of the bitmap BACK.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "dk--shell--ToolbarLayout { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6fa, stop:1 #d5dce8);"
        " border-bottom: 1px solid #9aa6b8; }"
        "QToolBar { background: transparent; border: none; spacing: 2px; padding: 1px 4px; }"
        "QToolButton { padding: 1px 6px; border: 1px solid transparent; border-radius: 3px; }"
        "QToolButton:hover { border-color: #8496b0; background: rgba(255,255,255,0.6); }"
        "QToolButton:checked { border-color: #6a7f9e; background: rgba(170,190,220,0.75); }"
        // The chevron at the end of a band too narrow for all its tools opens
        // the menu of those left out. It is narrower than the tools' padding:
        // without a rule of its own its arrows would not show.
        "QToolButton#qt_toolbar_ext_button { padding: 0px; border: 1px solid #8496b0;"
        " background: rgba(255,255,255,0.6); }"));
}

// Joins the program folder and a file name, adding a slash only when the folder is not empty and
// does not already end in one.
QString ToolbarLayout::layoutPath(const QString &fileName)
{
    QString dir = state().appDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + fileName;
}

// Each action was created by its bar's addAction and is a child of that bar, so deleting the bar
// deletes its actions too; the null slots need no deleting.
void ToolbarLayout::clear()
{
    for (Band &b : m_bands)
        delete b.bar;
    m_bands.clear();
}

QAction *addLayoutTool(QToolBar *bar, const ToolEntry &t)
{
    // The separator is added before the action so that it sits to the tool's left.
    QAction *separator = t.beginGroup ? bar->addSeparator() : nullptr;
    // A tool without a caption shows its name as its text, and a tool without a tip uses that text
    // as its tip.
    QAction *a = bar->addAction(toolPicture(t.picture), t.caption.isEmpty() ? t.name : t.caption);
    if (separator) {
        // The separator comes and goes with its tool.
        separator->setVisible(t.visible);
        QObject::connect(a, &QAction::visibleChanged, separator, [a, separator] { separator->setVisible(a->isVisible()); });
    }
    a->setObjectName(t.name);
    a->setToolTip(t.tip.isEmpty() ? a->text() : t.tip);
    a->setCheckable(t.checkable);
    a->setChecked(t.checked);
    a->setVisible(t.visible);
    return a;
}

QString ToolbarLayout::loadLayout(const QString &path)
{
    // The widget is emptied before reading, so a layout that fails leaves no tools. The returned
    // text is empty on success and is the failure's message otherwise.
    clear();
    QList<BandEntry> bands;
    const Outcome read = readToolbarLayout(path, &bands);
    if (!read)
        return read.message();
    for (const BandEntry &entry : bands) {
        Band band;
        band.bar = new QToolBar(entry.name, this);
        band.bar->setMovable(false);
        band.bar->setFloatable(false);
        band.bar->setIconSize(QSize(24, 24));
        band.bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        band.bar->setFocusPolicy(Qt::NoFocus);
        int expected = 0;
        for (const ToolEntry &t : entry.tools) {
            // Positions missing from the file keep their place as empty slots.
            while (expected < t.position) {
                band.tools << nullptr;
                ++expected;
            }
            QAction *a = addLayoutTool(band.bar, t);
            a->setProperty(kNameProperty, t.name);
            a->setProperty(kGroupProperty, t.group);
            connect(a, &QAction::triggered, this, [this, a] { onTriggered(a); });
            band.tools << a;
            ++expected;
        }
        m_layout->addWidget(band.bar);
        m_bands << band;
    }
    updateGeometry();
    return {};
}

int ToolbarLayout::toolCount(int band) const
{
    // Counts slots, empty ones included; a band index outside the bands gives 0.
    return band >= 0 && band < m_bands.size() ? m_bands[band].tools.size() : 0;
}

QToolBar *ToolbarLayout::band(int index) const
{
    return index >= 0 && index < m_bands.size() ? m_bands[index].bar : nullptr;
}

QAction *ToolbarLayout::tool(const QString &name) const
{
    // readTool stores names upper-cased, so the lookup ignores case. It skips empty slots and
    // returns the first match across all bands.
    const QString key = name.toUpper();
    for (const Band &b : m_bands)
        for (QAction *a : b.tools)
            if (a && a->property(kNameProperty).toString() == key)
                return a;
    return nullptr;
}

QAction *ToolbarLayout::toolAt(int position, int band) const
{
    if (band < 0 || band >= m_bands.size() || position < 0 || position >= m_bands[band].tools.size())
        return nullptr;
    return m_bands[band].tools[position];
}

QString ToolbarLayout::toolName(int position, int band) const
{
    const QAction *a = toolAt(position, band);
    return a ? a->property(kNameProperty).toString() : QString();
}

bool ToolbarLayout::isChecked(int position, int band) const
{
    const QAction *a = toolAt(position, band);
    return a && a->isChecked();
}

void ToolbarLayout::setChecked(int position, bool on, int band)
{
    if (QAction *a = toolAt(position, band)) {
        // The action is made checkable first, because setChecked does nothing on an action that is
        // not checkable.
        a->setCheckable(true);
        a->setChecked(on);
    }
}

bool ToolbarLayout::isChecked(const QString &name) const
{
    const QAction *a = tool(name);
    return a && a->isChecked();
}

void ToolbarLayout::setToolVisible(const QString &name, bool visible)
{
    if (QAction *a = tool(name))
        a->setVisible(visible);
}

void ToolbarLayout::click(const QString &name)
{
    // trigger runs through onTriggered, so a click from code toggles the tool, settles its group
    // and emits toolClicked just as a mouse click does.
    if (QAction *a = tool(name))
        a->trigger();
}

void ToolbarLayout::onTriggered(QAction *action)
{
    const QString name = action->property(kNameProperty).toString();
    const QString group = action->property(kGroupProperty).toString();
    bool changed = false;
    // changed is true only when a state really changed: a grouped tool newly chosen, or a free
    // checkable tool toggled. A click on the already-checked tool of a group, or on a plain tool,
    // emits false.
    if (!group.isEmpty()) {
        // Qt has toggled the tool already: a checked tool that was clicked
        // is checked again, an unchecked one unchecks the rest of its group.
        if (!action->isChecked()) {
            action->setChecked(true);
        } else {
            changed = true;
            // Group members are looked up in every band, so a group may span bands.
            for (const Band &b : m_bands)
                for (QAction *other : b.tools)
                    if (other && other != action && other->property(kGroupProperty).toString() == group)
                        other->setChecked(false);
        }
    } else if (action->isCheckable()) {
        changed = true;
    }
    emit toolClicked(name, changed);
}

} // namespace dk::viewkit
