#include "SettingsValues.h"

#include "ShellState.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <QFileInfo>

#include <cmath>

namespace dk::shell {

void loadErrPath()
{
    auto &s = state();
    // With no folder set, the log goes to the data folder (a program does
    // not write beside itself here): the one the settings name, until
    // start-up has settled which it is; on a first start, when none is named
    // yet, its lines wait for it.
    QString path = readSetting(keys::ErrPath);
    s.errorFolderSet = !path.isEmpty();
    if (path.isEmpty()) {
        const QString data = readSetting(keys::NewDataDir);
        if (data.isEmpty() || !QFileInfo(data).isDir()) {
            s.errorFolder.clear();
            s.errorLog.clear();
            return;
        }
        path = data;
    }
    s.errorFolder = path;
    // The log sits in that folder, whether or not the stored text ends in "/".
    s.errorLog = path.endsWith('/') ? path + QStringLiteral("dkerror.txt") : path + QStringLiteral("/dkerror.txt");
}

void loadAlwaysMaximize()
{
    try {
        shellState().alwaysMaximize = toFlag(readSetting(keys::AlwaysMaximize, QStringLiteral("0")));
    } catch (const Error &) {
    }
}

void loadMatlMarkup()
{
    try {
        state().materialMarkup = toSingle(readSetting(keys::MatlMarkup, QStringLiteral("30")));
    } catch (const Error &) {
    }
}

} // namespace dk::shell
