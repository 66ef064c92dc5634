#include "Help.h"

#include "ShellState.h"
#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/WidgetUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QWidget>

namespace dk::shell {

namespace {

class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        showHelp(helpContextOf(w), w->window());
        return true;
    }
};
} // namespace

void SetHelpContext(QWidget *form, int helpId)
{
    if (!form)
        return;
    for (QWidget *child : form->findChildren<QWidget *>())
        child->setProperty(kHelpContextProperty, helpId);
}

int helpContextOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHelpContextProperty);
        if (v.isValid())
            return v.toInt();
    }
    return 0;
}

QString helpFile()
{
    return shellState().gHelpFile;
}

void showHelp(int topic, QWidget *parent)
{
    const QString file = helpFile();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        QUrl url = QUrl::fromLocalFile(file);
        if (topic > 0)
            url.setFragment(QStringLiteral("topic-%1").arg(topic));
        QString why;
        if (launcher().open(url.toString(), &why))
            return;
    }
    prompter().message(withSupport(QStringLiteral("Help Not Available at this time.")), programTitle(),
                       Prompter::Icon::Information, Prompter::Buttons::Ok, parent);
}

void installHelpKey()
{
    static HelpKeyFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace dk::shell
