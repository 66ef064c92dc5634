/*
 * Makes F1 open help from any widget. An application-wide key filter reads the focused widget's
 * topic, view key and anchor and hands them to showHelp. showHelp opens the help window only when
 * the help file named in shell state exists, and otherwise shows a failure box. setHelpContext
 * stamps one topic onto every widget inside a form.
 */
#include "Help.h"

#include "HelpWindow.h"
#include "ShellState.h"
#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/WidgetUtils.h"
#include "viewkit/FailureBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

namespace dk::shell {

namespace {

class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only F1 key presses are handled. Returning true consumes F1, so the focused widget never
        // receives it.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        showHelp(helpContextOf(w), w->window(), helpViewOf(w), helpAnchorOf(w));
        return true;
    }
};
} // namespace

void setHelpContext(QWidget *form, int helpId)
{
    if (!form)
        return;
    // findChildren walks all descendants, not just direct children, so nested controls also get
    // the topic.
    for (QWidget *child : form->findChildren<QWidget *>())
        child->setProperty(kHelpContextProperty, helpId);
}

QString helpFile()
{
    return shellState().helpFile;
}

void showHelp(int topic, QWidget *parent, const QString &viewKey, const QString &anchor)
{
    const QString file = helpFile();
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        HelpWindow::showTopic(file, topic, viewKey, parent, anchor);
        return;
    }
    viewkit::showFailure(QStringLiteral("Help Not Available at this time."), viewkit::FailureKind::Error, help::mainWindow(), parent,
                         programTitle(),
                         Prompter::Icon::Information);
}

void installHelpKey()
{
    // The static pointer turns later calls into no-ops. Parenting the filter to qApp ties its
    // lifetime to the application.
    static HelpKeyFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace dk::shell
