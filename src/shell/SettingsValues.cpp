#include "SettingsValues.h"

#include "ShellState.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <cmath>

namespace dk::shell {

void loadErrPath()
{
    auto &s = state();
    QString path = readSetting(keys::ErrPath);
    if (path.isEmpty()) {
        path = s.appDir;
        if (!path.endsWith('/'))
            path += '/';
        writeSetting(keys::ErrPath, path);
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
