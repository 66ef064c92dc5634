#pragma once

#include "ProgramFixture.h"

#include "shell/HelpBook.h"

#include <QMap>
#include <QStringList>

class QWidget;
namespace dk::shell { class MainWindow; }

namespace dk::test {

// What a help page marks for checking against the program: the captions
// (<b class="ui">), the keys (<kbd>; class "std" for the common editing
// keys), and the figures of its worked examples (<span class="fig"
// data-fig="name"> inside <div class="example" data-example="name">, keyed
// "example/figure").
struct HelpMarks {
    QStringList captions;
    QStringList keys;
    QStringList commonKeys;
    QMap<QString, QString> figures;
};
HelpMarks helpMarks(const QString &html);
QString pageHtml(const shell::HelpBook::Page &page);

// The texts a user sees of a widget and everything in it: captions, box
// texts, tool tips, tool and tab captions, list items, column headings,
// window titles and shortcuts, each without its access-key "&" and its
// closing ":", a heading of several lines also line by line.
QStringList shownTexts(QWidget *root);
// A marked caption as the program shows it ("Cost/&Hr:" is "Cost/Hr").
QString plainCaption(QString text);
// True when key stands in one of the texts as a whole word ("F1" is not in "(F10)").
bool mentionsKey(const QStringList &texts, const QString &key);

// Order Entry asked for as a user asks: the list bar on another group, then
// a click on the "Order Entry" caption (which asks for the access code).
void clickOrderEntryCaption(shell::MainWindow *w);

// The program as a user starts it: its views registered, the help book as
// the build installs it beside the program, the sample shop, the main
// window shown.
class HelpBookTest : public ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void prepareProgramFolder() override;

    viewkit::HostedView *host(const QString &key) { return ProgramTest::host(key, QSize(1100, 800)); }
    const shell::HelpBook &book() const { return *m_book; }

    std::unique_ptr<shell::HelpBook> m_book;
};

} // namespace dk::test
