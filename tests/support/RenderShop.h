#pragma once

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QWidget;

namespace dk { class Settings; }

namespace dk::test {

class ScriptedPrompter;

// What every render tool (a program that draws the views to PNG files so
// they can be looked at; not a test) starts from: the output folder named on
// its command line, and the sample shop in a temporary data folder with its
// own settings, a prompter that answers, the break codes, the report
// templates, the build's program folder and the shared database open.
class RenderShop {
public:
    RenderShop(int argc, char **argv, const QString &appDir);
    ~RenderShop();
    RenderShop(const RenderShop &) = delete;
    RenderShop &operator=(const RenderShop &) = delete;

    // A file in the output folder.
    QString out(const QString &name) const;
    QString dataDir() const;
    ScriptedPrompter &prompter() { return *m_prompter; }

private:
    QString m_out;
    QTemporaryDir m_tmp;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// Shows a widget (at a size, when given), lets it paint and saves it.
void shoot(QWidget *w, const QString &file, QSize size = {});
// The first page of a PDF as "<pngBase>.png".
void firstPagePng(const QString &pdf, const QString &pngBase);

} // namespace dk::test
