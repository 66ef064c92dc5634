#include "WriteBack.h"

#include "database/Messages.h"
#include "DosError.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/DbError.h"
#include "platform/prompter/Prompter.h"

namespace dk::dos {

namespace {
FailureReporter &reporter()
{
    static FailureReporter r;
    return r;
}
} // namespace

bool compatible()
{
    return dk::state().gMode == 1;
}

QString runWriteBack(const std::function<void()> &body)
{
    if (!compatible())
        return QString();
    try {
        body();
        return QString();
    } catch (const DosRefusal &r) {
        return r.message();
    } catch (const DosError &e) {
        return e.text();
    } catch (const dk::db::DbError &e) {
        return e.text();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Error 7: Out of memory");
    } catch (const std::exception &e) {
        return QStringLiteral("Error 51: Internal error (%1)").arg(QString::fromLocal8Bit(e.what()));
    }
}

void setFailureReporter(FailureReporter r)
{
    reporter() = std::move(r);
}

void reportFailure(const QString &text)
{
    if (reporter()) {
        reporter()(text);
        return;
    }
    dk::prompter().message(withSupport(text), programTitle(), Prompter::Icon::Warning);
}

FailureCapture::FailureCapture() : m_previous(reporter())
{
    reporter() = [this](const QString &text) {
        if (m_first.isEmpty())
            m_first = text;
    };
}

FailureCapture::~FailureCapture()
{
    reporter() = std::move(m_previous);
}

QString runReported(const std::function<void()> &body)
{
    const QString result = runWriteBack(body);
    if (!result.isEmpty())
        reportFailure(result);
    return result;
}

} // namespace dk::dos
